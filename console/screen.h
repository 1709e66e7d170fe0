#pragma once
// The 25x80 virtual text screen: the single truth of what the player sees.

#include <array>
#include <cstdint>
#include <string>

namespace tp {

constexpr int kRows = 25;
constexpr int kCols = 80;

struct Cell {
    uint8_t ch = ' ';  // code page 437
    uint8_t fg = 7;    // 0-15, 16-31 blinking
    uint8_t bg = 0;    // 0-7 as shown
    bool operator==(const Cell&) const = default;
};

using CellGrid = std::array<std::array<Cell, kCols>, kRows>;

class Screen {
public:
    Screen();

    void locate(int row, int col);
    void set_cursor_visible(bool on) { visible_ = on; }
    void set_fg(int f);
    void set_bg(int b);
    void put(uint8_t ch);  // one character at the cursor, advancing and wrapping
    void write(const std::string& text);
    void newline();  // line end: column 1 of the next row, scrolling as needed
    void tab(int col);
    void skip(int n);
    void clear();

    const Cell& at(int row, int col) const { return cells_[row - 1][col - 1]; }
    const CellGrid& cells() const { return cells_; }
    int row() const { return row_; }
    int col() const { return col_; }
    bool cursor_visible() const { return visible_; }
    // How many times the screen was cleared: a new screen starts with a clear.
    long clears() const { return clears_; }
    int fg() const { return fg_; }
    int bg() const { return bg_; }

    // Plain text of a row (cp437 bytes), for tests and diagnostics.
    std::string row_text(int row) const;
    // The whole screen as text, one line per row.
    std::string dump() const;

private:
    void next_row();
    void scroll_up();

    CellGrid cells_{};
    int row_ = 1;
    int col_ = 1;
    bool visible_ = false;
    long clears_ = 0;
    int fg_ = 7;
    int bg_ = 0;
};

}  // namespace tp
