#define NCURSES_NOMACROS
#include "console/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "console/exit.h"
#include "console/glyphs.h"

namespace tp {

namespace {

// Shared with the signal handler.
int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_exit_signal = 0;
volatile sig_atomic_t g_winch = 0;
struct termios g_saved_tty;
bool g_saved_ok = false;
char g_emergency[256];
size_t g_emergency_len = 0;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGALRM};

// Puts the terminal back from inside a signal handler and dies of `sig`.
void emergency_exit(int sig) {
    if (g_emergency_len > 0) {
        ssize_t ignored = ::write(1, g_emergency, g_emergency_len);
        (void)ignored;
    }
    if (g_saved_ok) tcsetattr(0, TCSANOW, &g_saved_tty);
    signal(sig, SIG_DFL);
    raise(sig);
    _exit(128 + sig);
}

void on_signal(int sig) {
    int saved_errno = errno;
    if (sig == SIGWINCH) {
        g_winch = 1;
    } else if (sig == SIGALRM) {
        // The game did not come back to the console within a second to leave in
        // order: leave from here.
        if (g_exit_signal != 0) emergency_exit(g_exit_signal);
    } else if (g_exit_signal != 0) {
        emergency_exit(sig);  // a second one before the first was served
    } else {
        g_exit_signal = sig;
        alarm(1);
    }
    if (g_pipe[1] >= 0) {
        ssize_t ignored = ::write(g_pipe[1], "s", 1);
        (void)ignored;
    }
    errno = saved_errno;
}

void default_signals() {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int sig : kSignals) sigaction(sig, &sa, nullptr);
}

bool is_utf8_locale() {
    const char* cs = nl_langinfo(CODESET);
    return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

bool real_string(const char* s) { return s && s != reinterpret_cast<char*>(-1) && *s; }

bool blank(const Cell& c) { return (c.ch == ' ' || c.ch == 0) && (c.bg & 7) == 0; }

}  // namespace

std::string cells_as_ansi(const CellGrid& cells, int rows) {
    std::string out;
    for (int r = 0; r < rows && r < kRows; ++r) {
        int last = kCols - 1;
        while (last >= 0 && blank(cells[r][last])) --last;
        int prev_fg = -1, prev_bg = -1;
        for (int c = 0; c <= last; ++c) {
            const Cell& cell = cells[r][c];
            if (cell.fg != prev_fg || (cell.bg & 7) != prev_bg) {
                TermColour tc = map_colour(cell.fg, cell.bg, 16);
                out += "\x1b[0;";
                out += std::to_string(tc.fg < 8 ? 30 + tc.fg : 90 + tc.fg - 8);
                out += ";" + std::to_string(40 + tc.bg);
                if (tc.blink) out += ";5";
                out += "m";
                prev_fg = cell.fg;
                prev_bg = cell.bg & 7;
            }
            out += utf8(cp437_to_unicode(cell.ch));
        }
        if (last >= 0) out += "\x1b[0m";
        out += "\r\n";
    }
    return out;
}

Terminal::Terminal() {
    if (!isatty(0) || !isatty(1)) {
        throw std::runtime_error("va avviato in un terminale");
    }
    std::setlocale(LC_ALL, "");
    if (!is_utf8_locale()) std::setlocale(LC_CTYPE, "C.UTF-8");
    g_saved_ok = tcgetattr(0, &g_saved_tty) == 0;

    // Our handlers go in before curses starts, so curses leaves these signals to us.
    if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    }
    g_exit_signal = 0;
    g_winch = 0;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : kSignals) sigaction(sig, &sa, nullptr);

    if (newterm(nullptr, stdout, stdin) == nullptr) {
        default_signals();
        throw std::runtime_error("terminale sconosciuto (TERM)");
    }
    if (!real_string(tigetstr("cup"))) {
        // A terminal that cannot place the cursor (TERM=dumb) could not show a single screen.
        endwin();
        if (g_saved_ok) tcsetattr(0, TCSANOW, &g_saved_tty);
        default_signals();
        const char* term = std::getenv("TERM");
        throw std::runtime_error(std::string("il terminale (TERM=") + (term ? term : "") +
                                 ") non sa posizionare il cursore");
    }
    active_ = true;
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    typeahead(-1);  // we read the keyboard ourselves; never abandon an update for it

    // Raw bytes, Ctrl+S and Ctrl+Q for the game instead of flow control, reads that
    // never block, Ctrl+C still an interrupt, no suspend or quit keys.
    struct termios t;
    if (tcgetattr(0, &t) == 0) {
        t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP);
        t.c_lflag |= ISIG;
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        t.c_cc[VSUSP] = _POSIX_VDISABLE;
        t.c_cc[VQUIT] = _POSIX_VDISABLE;
        t.c_cc[VLNEXT] = _POSIX_VDISABLE;
        tcsetattr(0, TCSANOW, &t);
    }
    def_prog_mode();

    if (has_colors() && start_color() == OK) {
        if (COLORS >= 16 && COLOR_PAIRS >= 128) {
            colors_ = 16;
        } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
            colors_ = 8;
        }
        for (int fg = 0; colors_ && fg < 16; ++fg) {
            for (int bg = 0; bg < 8; ++bg) {
                TermColour tc = map_colour(fg, bg, colors_);
                int pair = colour_pair(tc);
                if (pair != 0) {
                    init_pair(static_cast<short>(pair), static_cast<short>(tc.fg),
                              static_cast<short>(tc.bg));
                }
            }
        }
    }
    curs_set(0);
    cursor_state_ = 0;
    has_alternate_ = real_string(tigetstr("rmcup"));

    // CAN first: it ends any escape sequence the signal may have cut in two.
    std::string emergency = "\x18\x1b[0m\x1b[?25h";
    if (has_alternate_) emergency += tigetstr("rmcup");
    g_emergency_len = std::min(emergency.size(), sizeof g_emergency);
    std::memcpy(g_emergency, emergency.data(), g_emergency_len);

    resize();
}

Terminal::~Terminal() { restore(); }

int Terminal::signal_fd() const { return g_pipe[0]; }

void Terminal::restore() {
    if (!active_) return;
    alarm(0);
    // The final screen is what the player keeps.
    if (dirty_) flush();
    active_ = false;
    int rows = 0;
    for (int r = 0; r < kRows; ++r) {
        for (const Cell& c : latest_[r]) {
            if (!blank(c)) rows = r + 1;
        }
    }
    if (cur_visible_) rows = std::max(rows, std::clamp(cur_row_, 1, kRows));
    int lines = LINES;
    int below = off_row_ + rows;  // the terminal row after the last one in use
    curs_set(1);
    endwin();
    if (g_saved_ok) tcsetattr(0, TCSANOW, &g_saved_tty);
    if (too_small_) {
        // An 80-column screen would only wrap in this window: leave it clean instead, the
        // request to enlarge it gone.
        if (const char* clear = tigetstr("clear"); !has_alternate_ && real_string(clear)) {
            putp(clear);
        }
    } else if (has_alternate_) {
        // The alternate screen is gone with the game: show its last screen again on
        // the normal one, with the shell's prompt after its last row in use.
        std::string out = "\x1b[H\x1b[2J" + cells_as_ansi(latest_, rows);
        std::fwrite(out.data(), 1, out.size(), stdout);
    } else if (const char* cup = tigetstr("cup"); real_string(cup)) {
        // The screen stays as it is; the prompt goes below its last row in use, not
        // over the bottom row.
        putp(tiparm(cup, std::min(below, lines - 1), 0));
        if (below >= lines) std::fputs("\r\n", stdout);
    }
    std::fflush(stdout);
    default_signals();
    g_emergency_len = 0;
}

void Terminal::draw(const Screen& screen) {
    bool changed =
        screen.cursor_visible() != cur_visible_ ||
        (screen.cursor_visible() && (screen.row() != cur_row_ || screen.col() != cur_col_));
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            const Cell& cell = screen.at(r + 1, c + 1);
            if (!(cell == latest_[r][c])) {
                latest_[r][c] = cell;
                changed = true;
            }
        }
    }
    cur_visible_ = screen.cursor_visible();
    cur_row_ = screen.row();
    cur_col_ = screen.col();
    if (changed) dirty_ = true;
}

void Terminal::put_cell(int row, int col, const Cell& cell) {
    TermColour tc = map_colour(cell.fg, cell.bg, colors_ >= 16 ? 16 : 8);
    attr_t attrs = A_NORMAL;
    short pair = 0;
    if (colors_) {
        pair = static_cast<short>(colour_pair(tc));
        if (tc.bold) attrs |= A_BOLD;
    } else {
        if (cell.fg & 8) attrs |= A_BOLD;
        if ((cell.bg & 7) != 0) attrs |= A_REVERSE;
    }
    if (tc.blink) attrs |= A_BLINK;
    wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.ch)), 0};
    cchar_t cc;
    setcchar(&cc, text, attrs, pair, nullptr);
    // The last cell of the window cannot advance the cursor; curses still keeps it.
    mvwadd_wch(stdscr, off_row_ + row, off_col_ + col, &cc);
}

void Terminal::flush() {
    if (!active_) return;
    dirty_ = false;
    if (too_small_) return;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            if (!shown_valid_ || !(latest_[r][c] == shown_[r][c])) put_cell(r, c, latest_[r][c]);
        }
    }
    shown_ = latest_;
    shown_valid_ = true;
    if (cur_visible_) {
        wmove(stdscr, off_row_ + std::clamp(cur_row_, 1, kRows) - 1,
              off_col_ + std::clamp(cur_col_, 1, kCols) - 1);
    }
    wnoutrefresh(stdscr);
    doupdate();
    int want = cur_visible_ ? 1 : 0;
    if (want != cursor_state_) {
        curs_set(want);
        cursor_state_ = want;
    }
}

void Terminal::resize() {
    struct winsize ws {};
    if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        resize_term(ws.ws_row, ws.ws_col);
    }
    too_small_ = LINES < kRows || COLS < kCols;
    off_row_ = std::max(0, (LINES - kRows) / 2);
    off_col_ = std::max(0, (COLS - kCols) / 2);
    wattrset(stdscr, A_NORMAL);
    werase(stdscr);
    clearok(curscr, TRUE);
    shown_valid_ = false;
    dirty_ = true;
    if (too_small_) {
        char size[64];
        std::snprintf(size, sizeof size, "(ora %dx%d)", COLS, LINES);
        const std::string lines[] = {"Allarga la finestra del terminale", "ad almeno 80x25", size};
        int top = std::max(0, LINES / 2 - 1);
        for (int i = 0; i < 3 && top + i < LINES; ++i) {
            std::string text = lines[i].substr(0, static_cast<size_t>(std::max(0, COLS)));
            int col = std::max(0, (COLS - static_cast<int>(text.size())) / 2);
            mvwaddstr(stdscr, top + i, col, text.c_str());
        }
        wnoutrefresh(stdscr);
        doupdate();
        curs_set(0);
        cursor_state_ = 0;
    } else {
        flush();
    }
}

std::string Terminal::read_bytes() {
    std::string out;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(0, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
            if (static_cast<size_t>(n) < sizeof buf) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    return out;
}

void Terminal::handle_signals() {
    if (!g_winch && !g_exit_signal) return;
    char buf[64];
    while (::read(g_pipe[0], buf, sizeof buf) > 0) {
    }
    if (g_winch) {
        g_winch = 0;
        if (active_) resize();
    }
    if (g_exit_signal) throw ProgramExit{128 + g_exit_signal, ""};
}

void Terminal::interrupt() { throw ProgramExit{128 + SIGINT, ""}; }

}  // namespace tp
