#pragma once
// The player's terminal: the virtual screen copied out with ncursesw, raw key bytes
// in, and the terminal restored on every way out (also on signals).

#include <array>
#include <string>

#include "console/screen.h"

namespace tp {

using CellGrid = std::array<std::array<Cell, kCols>, kRows>;

class Terminal {
public:
    // Takes over the terminal on standard input and output; throws
    // std::runtime_error when there is none.
    explicit Terminal(bool want_mouse = true);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Puts the terminal back as it was and shows the last screen on the normal one.
    // Safe to call more than once. `status` is the exit status should the terminal
    // stop reading meanwhile (the program then ends from a timer).
    void restore(int status = 0);

    // Takes the screen to show; sent out at the next flush.
    void draw(const Screen& screen);
    // Sends the cells that changed since the last flush, and the cursor.
    void flush();
    bool dirty() const { return dirty_; }
    // The window is below 80x25 and shows the request to enlarge it.
    bool too_small() const { return too_small_; }

    // Reads the key bytes waiting, without blocking ("" when none).
    std::string read_bytes();
    int input_fd() const { return 0; }
    // Becomes readable when a signal arrived; handle_signals() then deals with it.
    int signal_fd() const;
    // A resize redraws; Ctrl+Z suspends until the shell continues the game; an
    // interrupt, hang-up or termination throws ProgramExit.
    void handle_signals();
    // Seconds the game spent suspended.
    double stopped_seconds() const { return stopped_; }
    bool mouse() const { return mouse_; }
    // Where the game's screen stands in the window (rows and columns before it).
    int row_offset() const { return off_row_; }
    int col_offset() const { return off_col_; }
    // Leaves at once as after an interrupt (the byte of Ctrl+C read as a key).
    [[noreturn]] void interrupt();

private:
    void resize();
    void suspend();
    void take_back();
    void redraw_all();
    void put_cell(int row, int col, const Cell& cell);

    bool active_ = false;
    bool dirty_ = false;
    bool too_small_ = false;
    bool shown_valid_ = false;
    bool has_alternate_ = false;
    bool mouse_ = false;
    double stopped_ = 0;
    int colors_ = 0;  // 0 without colour support
    int cursor_state_ = -1;
    int off_row_ = 0, off_col_ = 0;
    CellGrid latest_{}, shown_{};
    int cur_row_ = 1, cur_col_ = 1;
    bool cur_visible_ = false;
};

// The screen as text with colour escapes, rows 1 to `rows`, for the normal screen
// after the game has left the alternate one.
std::string cells_as_ansi(const CellGrid& cells, int rows);

}  // namespace tp
