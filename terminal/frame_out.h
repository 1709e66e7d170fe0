#pragma once
// The bytes that take a terminal from one frame to the next: only the cells that
// changed, the cursor moved only where a jump is cheaper than rewriting, and the
// terminal's colours and attributes kept from one frame to the next. Pure: the
// terminal's strings come in, bytes go out.

#include <array>
#include <functional>
#include <string>

#include "console/screen.h"
#include "terminal/glyphs.h"

namespace tp {

// What the terminal understands, from its terminfo entry (padding removed).
struct TermCaps {
    std::function<std::string(int row, int col)> cup;  // 0-based
    std::function<std::string(int colour)> setaf, setab;
    std::string sgr0, op, bold, dim, blink, rev, smul;
    std::string smacs, rmacs;  // line-drawing set on and off
    std::string civis, cnorm, clear, el;
    bool bce = false;                // erasing fills with the current background
    bool last_cell_scrolls = false;  // writing the bottom-right cell scrolls
    int colors = 0;
};

// How one code page 437 byte goes out: its bytes, in the line-drawing set or not.
struct Glyph {
    std::string bytes = " ";
    bool acs = false;
};
using GlyphTable = std::array<Glyph, 256>;

// Every byte as UTF-8.
GlyphTable utf8_glyphs();

struct CursorState {
    bool visible = false;
    int row = 1, col = 1;  // on the 25x80 screen
};

class FrameOut {
public:
    FrameOut(TermCaps caps, GlyphTable glyphs);

    // Where the 25x80 screen sits in a terminal of rows x cols (0-based offset).
    void place(int rows, int cols, int off_row, int off_col);
    // The terminal's state is unknown (something else wrote to it): the next frame
    // says everything it needs.
    void forget();

    // Clears the terminal and draws the whole screen.
    std::string full(const CellGrid& to, const CursorState& cursor);
    // Only what changed from `from` (what the terminal shows) to `to`.
    std::string diff(const CellGrid& from, const CellGrid& to, const CursorState& cursor);
    // Clears the terminal and writes centred lines of plain text.
    std::string message(const std::string lines[], int n);
    // Rows 1 to `rows` as text and line ends, trailing blanks left out, attributes
    // reset at the end: the last screen again on a terminal's normal screen.
    std::string as_lines(const CellGrid& cells, int rows);
    // Attributes and character set back to normal.
    std::string leave();

    const TermCaps& caps() const { return caps_; }

private:
    Look look(const Cell& c) const;
    void set_look(std::string& out, const Look& want);
    void set_acs(std::string& out, bool on);
    void move(std::string& out, int r, int c, const CellGrid& to);
    void put(std::string& out, const Cell& c);
    void put_cursor(std::string& out, const CursorState& cursor, const CellGrid& to);
    bool blank_to_edge(const CellGrid& to, int r, int c) const;

    TermCaps caps_;
    GlyphTable glyphs_;
    int rows_ = kRows, cols_ = kCols, off_row_ = 0, off_col_ = 0;
    // What the terminal is in now (-1: not known).
    int row_ = -1, col_ = -1;
    bool look_known_ = false;
    Look look_{};
    int acs_ = -1;
    int cursor_ = -1;
    bool uses_acs_ = false;
    int acs_after_sgr0_ = -1;
};

}  // namespace tp
