/*
 * Keeps a grid of character cells and a cursor, and turns text output into cell writes. Characters
 * reach the grid through put(), which stamps each with the current colours; a line end, a wrap or
 * a backward tab goes through next_row(), which alone scrolls. Colours set later leave cells
 * already written as they are.
 */
#include "console/screen.h"

#include <algorithm>

namespace tp {

Screen::Screen() { clear(); }

// Clamping brings a pending column 81 back into range, so a move cancels the deferred wrap.
void Screen::locate(int row, int col) {
    row_ = std::clamp(row, 1, kRows);
    col_ = std::clamp(col, 1, kCols);
}

void Screen::set_fg(int f) {
    if (f >= 0) fg_ = f & 31;
}

// Backgrounds 8-15 show as the number minus 8.
void Screen::set_bg(int b) {
    if (b >= 0) bg_ = b & 7;
}

// Rows 1 to 24 scroll; row 25 stays outside the scroll area.
void Screen::scroll_up() {
    for (int r = 0; r < kRows - 2; ++r) cells_[r] = cells_[r + 1];
    for (auto& cell : cells_[kRows - 2]) {
        cell = Cell{' ', static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)};
    }
}

void Screen::next_row() {
    // Row 25 takes this branch too: the rows above it scroll and the cursor lands on row 24.
    if (row_ >= kRows - 1) {
        scroll_up();
        row_ = kRows - 1;
    } else {
        ++row_;
    }
    col_ = 1;
}

// The wrap is deferred: a character at column 80 leaves the cursor pending, and
// only the next character goes to the next row. Row 25 column 80 never scrolls.
void Screen::put(uint8_t ch) {
    if (col_ > kCols) next_row();
    cells_[row_ - 1][col_ - 1] = Cell{ch, static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)};
    ++col_;
}

void Screen::write(const std::string& text) {
    for (char c : text) put(static_cast<uint8_t>(c));
}

void Screen::newline() { next_row(); }

void Screen::tab(int col) {
    col = std::clamp(col, 1, kCols);
    // Going back moves without painting; going forward writes spaces over what was there. A
    // pending wrap, at column 81, counts as beyond every stop.
    if (col_ > col) {
        next_row();
        col_ = col;
        return;
    }
    while (col_ < col) put(' ');
}

void Screen::skip(int n) {
    for (int i = 0; i < n; ++i) put(' ');
}

void Screen::clear() {
    ++clears_;
    for (auto& line : cells_) {
        for (auto& cell : line) {
            cell = Cell{' ', static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)};
        }
    }
    row_ = 1;
    col_ = 1;
}

// `row` must be 1 to 25: unlike locate(), nothing clamps it here.
std::string Screen::row_text(int row) const {
    std::string out;
    for (const Cell& cell : cells_[row - 1]) out += static_cast<char>(cell.ch);
    return out;
}

std::string Screen::dump() const {
    std::string out;
    for (int r = 1; r <= kRows; ++r) {
        out += (r < 10 ? " " : "") + std::to_string(r) + "|";
        for (const Cell& cell : cells_[r - 1]) {
            uint8_t c = cell.ch;
            // Control codes print as '?' and bytes from 127 up as '#', so each cell stays one
            // column wide.
            out += (c >= 32 && c < 127) ? static_cast<char>(c) : (c < 32 ? '?' : '#');
        }
        out += "|\n";
    }
    out += "cursor " + std::to_string(row_) + "," + std::to_string(col_) +
           (visible_ ? " shown" : " hidden") + "\n";
    return out;
}

}  // namespace tp
