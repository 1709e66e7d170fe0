#pragma once
// Code page 437, the console's character set, and Unicode: the one table both
// editions draw with and read typed characters through.

#include <array>
#include <cstdint>
#include <string>

namespace tp {

// The Unicode character of a code page 437 byte, with the glyphs of 1-31 and 127
// (code 0 shows as a blank).
char32_t cp437_to_unicode(uint8_t ch);

// The byte of the upper half (128-255) that shows `cp`; key::kOtherChar for a
// character that half lacks, and for every character below 128.
unsigned char unicode_to_cp437(char32_t cp);

// A character the player typed, as the game gets it: ASCII 32-126 as itself, the
// upper half through the table, anything else key::kOtherChar. A typed character
// is never a control code: the glyphs of 1-31 and 127 (arrows, smileys, a note)
// are no Esc, Enter or Backspace.
unsigned char typed_char(char32_t cp);

// UTF-8 bytes of a character.
std::string utf8(char32_t cp);

// The character that `s` holds when it is exactly one character of UTF-8; 0 for
// anything else (nothing, a key's name such as "Shift", bytes that are not UTF-8).
char32_t one_utf8_char(const std::string& s);

}  // namespace tp
