#pragma once
// The text operations of the game: byte strings in code page 437.

#include <cstdint>
#include <string>

namespace tp {

// " 5" for 5, " 0" for 0, "-3" for -3.
std::string num_text(int n);
// An integer written as an item of a write: the number's text and one blank.
std::string num_item(int n);
// A fractional value written as an item: at most 7 significant digits, then a blank.
std::string num_item(double v);

std::string repeat(const std::string& c, int n);  // n copies of the first character of c
std::string spaces(int n);
std::string chr(int code);
int len(const std::string& s);
std::string left(const std::string& s, int n);
std::string right(const std::string& s, int n);
std::string mid(const std::string& s, int pos, int n);  // pos 1-based
std::string mid(const std::string& s, int pos);         // to the end
std::string ucase(std::string s);
std::string lcase(std::string s);
// Without the blanks at either end.
std::string trim(const std::string& s);
// The value of a text: blanks skipped anywhere, sign, digits and a point; 0 when none.
double val(const std::string& s);
// A value rounded to a 16-bit integer, clamped to its range.
int16_t to_int16(double v);

}  // namespace tp
