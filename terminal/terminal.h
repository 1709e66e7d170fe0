#pragma once
// The player's terminal: the virtual screen copied out through terminfo, raw key bytes
// in, and the terminal restored on every way out (also on signals).

#include <memory>
#include <string>
#include <vector>

#include "console/micros.h"
#include "console/screen.h"
#include "terminal/frame_out.h"

namespace tp {

class Terminal {
public:
    // Takes over the terminal on standard input and output; throws
    // std::runtime_error when there is none. The characters go out in the LC_CTYPE
    // that main() set before.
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
    // Sends the cells that changed since the last flush, and the cursor, in one write.
    // While the terminal has not taken the last frame, nothing new is sent: the
    // changes add up, and the next flush sends the latest state of each cell.
    void flush();
    bool dirty() const { return dirty_; }
    // The terminal has not taken all of the last frame yet.
    bool backed_up() const { return !pending_.empty(); }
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
    // The time the game spent suspended.
    Micros stopped() const { return stopped_; }
    bool mouse() const { return mouse_; }
    // Where the game's screen stands in the window (rows and columns before it).
    int row_offset() const { return off_row_; }
    int col_offset() const { return off_col_; }
    // Leaves at once as after an interrupt (the byte of Ctrl+C read as a key).
    [[noreturn]] void interrupt();

private:
    // Takes the window's size; the screen is drawn again at once when `redraw`.
    void resize(bool redraw = true);
    // The one way bytes reach the terminal during the game: queued, and written
    // without ever blocking; false while some are still queued.
    bool send(const std::string& bytes = "");
    void drain(double seconds);
    void suspend();
    void take_back();
    std::string entering() const;
    std::string leaving();

    bool active_ = false;
    bool dirty_ = false;
    bool too_small_ = false;
    bool shown_valid_ = false;
    bool has_alternate_ = false;
    bool mouse_ = false;
    Micros stopped_;
    std::string modes_;                // terminal modes to set with the next frame
    bool entering_ = false;            // the next frame takes over the terminal again
    int rows_ = kRows, cols_ = kCols;  // the window's size
    int off_row_ = 0, off_col_ = 0;
    int out_fd_ = 1;
    bool own_out_fd_ = false;
    std::string pending_;
    std::unique_ptr<FrameOut> frame_;
    CellGrid latest_{}, shown_{};
    int cur_row_ = 1, cur_col_ = 1;
    bool cur_visible_ = false;
};

// Every signal whose default action ends the process and that the game does not answer
// in order (interrupt, termination, hang-up, alarm): each puts the terminal back from
// its handler and ends the game as the signal would. From 1 to SIGRTMAX.
const std::vector<int>& fatal_signals();

// How the game's characters go out in the current locale: UTF-8 where it is UTF-8;
// else the locale's own character where it has one, the terminal's line-drawing set
// (`acsc`, pairs of a VT100 letter and the terminal's byte) for lines and blocks,
// and the nearest ASCII character for the rest. No byte 0x80-0x9F goes out.
GlyphTable locale_glyphs(bool utf8_locale, const std::string& acsc);

}  // namespace tp
