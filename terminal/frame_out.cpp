/*
 * Turns the step from one screen to the next into terminal bytes, while tracking the cursor place,
 * look, character set and cursor visibility the terminal will have after them. diff walks the
 * changed cells: move brings the cursor there, put sets look and character set and writes the
 * glyph, and put_cursor comes last. full clears and then runs diff against an empty grid. The
 * tracked state is updated as the bytes are built, so each returned string has to reach the
 * terminal, in order; after other output, forget must be called.
 */
#include "terminal/frame_out.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tp {

namespace {

// Byte 0 draws as a space too, so a cell never written counts as blank.
bool is_blank(const Cell& c) { return c.ch == ' ' || c.ch == 0; }

}  // namespace

// Leaves acs false in all 256 entries, so a FrameOut with this table sends no character set
// switches.
GlyphTable utf8_glyphs() {
    GlyphTable t;
    for (int b = 0; b < 256; ++b) t[b].bytes = utf8(cp437_to_unicode(static_cast<uint8_t>(b)));
    return t;
}

// The last two members are worked out from caps_ and glyphs_, not from the moved-from arguments,
// so those must stay declared first. If sgr0 contains rmacs, as "\x1b[m\x0f" contains "\x0f", a
// reset also ends line drawing (0); otherwise the set is unknown after it (-1).
FrameOut::FrameOut(TermCaps caps, GlyphTable glyphs)
    : caps_(std::move(caps)),
      glyphs_(std::move(glyphs)),
      uses_acs_(std::any_of(glyphs_.begin(), glyphs_.end(), [](const Glyph& g) { return g.acs; })),
      acs_after_sgr0_(
          !caps_.rmacs.empty() && caps_.sgr0.find(caps_.rmacs) != std::string::npos ? 0 : -1) {}

void FrameOut::place(int rows, int cols, int off_row, int off_col) {
    rows_ = rows;
    cols_ = cols;
    off_row_ = off_row;
    off_col_ = off_col;
    forget();
}

// look_ keeps its old value, which is ignored while look_known_ is false. The -1 values match no
// wanted state, so the next use sends it again.
void FrameOut::forget() {
    row_ = col_ = -1;
    look_known_ = false;
    acs_ = -1;
    cursor_ = -1;
}

Look FrameOut::look(const Cell& c) const {
    return look_of(c.fg, c.bg, caps_.colors, !caps_.dim.empty());
}

void FrameOut::set_look(std::string& out, const Look& want) {
    if (look_known_ && look_ == want) return;
    // An attribute can be taken away only by a full reset, which drops the colours too; they are
    // sent again below. Going from bold red to plain red thus gives sgr0, then both colours.
    // Without op, a return to the terminal's own colours takes the same way.
    bool off = !look_known_ || (look_.bold && !want.bold) || (look_.dim && !want.dim) ||
               (look_.blink && !want.blink) || (look_.reverse && !want.reverse) ||
               (look_.underline && !want.underline) ||
               (want.fg < 0 && look_.fg >= 0 && caps_.op.empty());
    if (off) {
        out += caps_.sgr0;
        look_ = Look{};
        acs_ = acs_after_sgr0_;
    }
    // op resets foreground and background together, so both are forgotten.
    if (want.fg < 0 && (look_.fg >= 0 || look_.bg >= 0)) {
        out += caps_.op;
        look_.fg = look_.bg = -1;
    }
    if (want.fg >= 0 && look_.fg != want.fg && caps_.setaf) out += caps_.setaf(want.fg);
    if (want.bg >= 0 && look_.bg != want.bg && caps_.setab) out += caps_.setab(want.bg);
    if (want.bold && !look_.bold) out += caps_.bold;
    if (want.dim && !look_.dim) out += caps_.dim;
    if (want.blink && !look_.blink) out += caps_.blink;
    if (want.reverse && !look_.reverse) out += caps_.rev;
    if (want.underline && !look_.underline) out += caps_.smul;
    look_ = want;
    look_known_ = true;
}

void FrameOut::set_acs(std::string& out, bool on) {
    // An unknown set (-1) equals neither 0 nor 1, so the switch is then sent.
    if (!uses_acs_ || acs_ == (on ? 1 : 0)) return;
    out += on ? caps_.smacs : caps_.rmacs;
    acs_ = on ? 1 : 0;
}

void FrameOut::put(std::string& out, const Cell& c) {
    const Glyph& g = glyphs_[c.ch];
    // The look has to come before the character set: a reset inside set_look may switch line
    // drawing off, and the glyph would then show as a plain letter.
    set_look(out, look(c));
    set_acs(out, g.acs);
    out += g.bytes;
    // Past the last column the terminal's cursor waits to wrap: its place is unsure.
    if (++col_ >= cols_) row_ = col_ = -1;
}

// Rewrites the cells between the cursor and the target when that is shorter than a
// jump and changes no attribute; else jumps.
void FrameOut::move(std::string& out, int r, int c, const CellGrid& to) {
    // Tracked positions count from the terminal's corner, r and c from the screen's; the offsets
    // join the two.
    int tr = off_row_ + r, tc = off_col_ + c;
    if (row_ == tr && col_ == tc) return;
    std::string jump = caps_.cup ? caps_.cup(tr, tc) : "";
    // Each cell costs at least one byte, so a gap as wide as the jump is long cannot win. The test
    // on off_col_ keeps k from going below 0.
    if (row_ == tr && col_ >= off_col_ && col_ < tc && tc - col_ < static_cast<int>(jump.size()) &&
        look_known_) {
        // Glyphs are appended on trial and cut off again if a cell needs another look or set, or
        // if the bytes add up: three blanks beat a 7-byte jump, three 3-byte box glyphs do not.
        size_t mark = out.size();
        bool ok = true;
        for (int k = col_ - off_col_; k < c && ok; ++k) {
            const Cell& cell = to[r][k];
            const Glyph& g = glyphs_[cell.ch];
            ok = look(cell) == look_ && (!uses_acs_ || acs_ == (g.acs ? 1 : 0));
            out += g.bytes;
        }
        if (ok && out.size() - mark < jump.size()) {
            col_ = tc;
            return;
        }
        out.resize(mark);
    }
    out += jump;
    row_ = tr;
    col_ = tc;
}

// From column c to the screen's right edge (the terminal's too) the row is one blank
// that erasing to the end of the line can draw.
bool FrameOut::blank_to_edge(const CellGrid& to, int r, int c) const {
    // The erase runs to the terminal's edge, so the screen must end there too.
    if (caps_.el.empty() || off_col_ + kCols != cols_) return false;
    // Worth it only for more cells than el has bytes: with a 3-byte el, four cells qualify and
    // three do not.
    if (kCols - c <= static_cast<int>(caps_.el.size())) return false;
    const Cell& first = to[r][c];
    if (!is_blank(first)) return false;
    Look l = look(first);
    // Erased cells show neither reverse nor underline, and without bce they may not take the
    // current colours.
    if (l.reverse || l.underline || (!caps_.bce && (l.fg >= 0 || l.bg >= 0))) return false;
    for (int k = c + 1; k < kCols; ++k) {
        const Cell& cell = to[r][k];
        if (!is_blank(cell) || look(cell) != l) return false;
    }
    return true;
}

std::string FrameOut::diff(const CellGrid& from, const CellGrid& to, const CursorState& cursor) {
    std::string out;
    out.reserve(256);
    // Hidden before any drawing, so the cursor is not seen running over the changed cells.
    if (!cursor.visible && cursor_ != 0 && !caps_.civis.empty()) {
        out += caps_.civis;
        cursor_ = 0;
    }
    for (int r = 0; r < kRows; ++r) {
        if (std::memcmp(&from[r], &to[r], sizeof from[r]) == 0) continue;
        for (int c = 0; c < kCols; ++c) {
            if (from[r][c] == to[r][c]) continue;
            if (caps_.last_cell_scrolls && off_row_ + r == rows_ - 1 && off_col_ + c == cols_ - 1) {
                continue;  // the bottom-right cell would scroll the terminal
            }
            if (blank_to_edge(to, r, c)) {
                move(out, r, c, to);
                // The look must be set before el, which fills with the current background. Erasing
                // leaves the cursor in place, and the break is right because the rest of the row
                // is now drawn.
                set_look(out, look(to[r][c]));
                out += caps_.el;
                break;
            }
            move(out, r, c, to);
            put(out, to[r][c]);
        }
    }
    put_cursor(out, cursor, to);
    return out;
}

void FrameOut::put_cursor(std::string& out, const CursorState& cursor, const CellGrid& to) {
    if (!cursor.visible) return;
    // Turns the 1-based cursor into a 0-based place and pulls it onto the screen: row 26 becomes
    // 24. It is shown only after the move.
    move(out, std::clamp(cursor.row, 1, kRows) - 1, std::clamp(cursor.col, 1, kCols) - 1, to);
    if (cursor_ != 1) {
        out += caps_.cnorm;
        cursor_ = 1;
    }
}

std::string FrameOut::full(const CellGrid& to, const CursorState& cursor) {
    // The reset goes first so that the clear does not fill with a leftover background; clear also
    // homes the cursor, hence row and column 0 below.
    std::string out = caps_.sgr0 + caps_.clear;
    look_ = Look{};
    look_known_ = true;
    acs_ = acs_after_sgr0_;
    row_ = col_ = 0;
    static const CellGrid kBlank{};
    return out + diff(kBlank, to, cursor);
}

std::string FrameOut::message(const std::string lines[], int n) {
    std::string out = caps_.sgr0 + caps_.clear;
    look_ = Look{};
    look_known_ = true;
    acs_ = acs_after_sgr0_;
    set_acs(out, false);
    // Centres by byte count: 20 bytes on 80 columns start at column 30. Longer text is cut to the
    // width, and lines below the last row are dropped.
    int top = std::max(0, rows_ / 2 - 1);
    for (int i = 0; i < n && top + i < rows_; ++i) {
        std::string text = lines[i].substr(0, static_cast<size_t>(std::max(0, cols_)));
        int col = std::max(0, (cols_ - static_cast<int>(text.size())) / 2);
        if (caps_.cup) out += caps_.cup(top + i, col);
        out += text;
    }
    row_ = col_ = -1;
    if (cursor_ != 0 && !caps_.civis.empty()) {
        out += caps_.civis;
        cursor_ = 0;
    }
    return out;
}

std::string FrameOut::as_lines(const CellGrid& cells, int rows) {
    std::string out;
    // Makes the first cell written begin with a reset, whatever the terminal was in.
    look_known_ = false;
    acs_ = -1;
    for (int r = 0; r < rows && r < kRows; ++r) {
        int last = kCols - 1;
        while (last >= 0 && is_blank(cells[r][last]) && (cells[r][last].bg & 7) == 0) --last;
        for (int c = 0; c <= last; ++c) put(out, cells[r][c]);
        if (last >= 0) {
            // A line end must not paint the next row in this row's colours.
            set_acs(out, false);
            set_look(out, Look{});
        }
        out += "\r\n";
    }
    // put counted columns without regard to the line ends, so the place is not usable.
    row_ = col_ = -1;
    return out;
}

// Changes nothing about the cursor's visibility: a hidden cursor stays hidden.
std::string FrameOut::leave() {
    std::string out;
    set_acs(out, false);
    out += caps_.sgr0;
    forget();
    return out;
}

}  // namespace tp
