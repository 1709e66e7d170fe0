#pragma once
// How cells look on a terminal: code page 437 (console/cp437.h) in the terminal's
// character set, and the colour numbers as the terminal's own colours. Pure, so the
// renderer's choices are testable.

#include <cstdint>
#include <string>

#include "console/cp437.h"

namespace tp {

// Text for standard error: code page 437 in a character set iconv knows, a
// character the set lacks as "?".
std::string cp437_to_charset(const std::string& text, const std::string& charset);
// The same in the character set of the player's locale.
std::string cp437_to_locale(const std::string& text);

struct TermColour {
    int fg = 7;  // terminal colour number (curses order: 1 red, 4 blue...)
    int bg = 0;
    bool bold = false;  // brightness where the terminal has only 8 colours
    bool blink = false;
    bool operator==(const TermColour&) const = default;
};

// A cell's colours (foreground 0-31, background 0-15) on a terminal with `colors`
// colours: 16 standard ones when it has them, else 8 and bold for the bright ones.
TermColour map_colour(int fg, int bg, int colors);

// Colour pair number for the pair of map_colour(): 0 is light grey on black, the
// terminal's pair that never needs setting up; at most 127.
int colour_pair(const TermColour& c);

// How a cell looks on a terminal: colours (-1 the terminal's own, as for light grey
// on black) and attributes.
struct Look {
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool dim = false;
    bool blink = false;
    bool reverse = false;
    bool underline = false;
    bool operator==(const Look&) const = default;
};

// The look of colours fg on bg on a terminal with `colors` colours (16, 8, or fewer).
// Below 8 the colours become attributes: the lighter of the two as the text (reverse
// when the background is the lighter one), bold for the bright colours and the grey
// of crossed-off words dim, or underlined where the terminal has no dim.
Look look_of(int fg, int bg, int colors, bool has_dim);

// The VT100 line-drawing letter that stands for a character (double lines as
// single ones, blocks as the solid block), or 0.
char acs_letter(char32_t cp);
// The nearest plain ASCII character.
char ascii_fallback(char32_t cp);

}  // namespace tp
