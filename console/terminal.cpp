#define NCURSES_NOMACROS
#include "console/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <termios.h>
#include <time.h>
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
volatile sig_atomic_t g_suspend = 0;
volatile sig_atomic_t g_cont = 0;
volatile sig_atomic_t g_restoring = 0;
volatile sig_atomic_t g_exit_status = 1;
volatile sig_atomic_t g_woken = 0;  // a byte waits in the pipe
struct termios g_saved_tty;
bool g_saved_ok = false;
char g_emergency[256];
size_t g_emergency_len = 0;

// Signals the game answers in order: on the next pass (or, when it does not come
// back in time, from the handler).
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGALRM, SIGTSTP, SIGCONT};
// Signals that end the program at once: the terminal is put back from the handler.
constexpr int kFatalSignals[] = {SIGQUIT, SIGUSR1, SIGUSR2, SIGSEGV, SIGBUS,  SIGFPE,
                                 SIGABRT, SIGILL,  SIGTRAP, SIGSYS,  SIGXCPU, SIGXFSZ};
struct sigaction g_previous[NSIG];

// How long the way out may wait for a terminal that does not read.
constexpr long kLeaveMicros = 500000;
constexpr long kEmergencyWriteMs = 200;

long monotonic_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// Writes what the terminal takes within a short deadline, never blocking: the
// descriptor is shared with the shell, so its flags are put back afterwards.
void write_within_deadline(const char* p, size_t n) {
    int flags = fcntl(1, F_GETFL);
    if (flags >= 0) fcntl(1, F_SETFL, flags | O_NONBLOCK);
    long end = monotonic_ms() + kEmergencyWriteMs;
    while (n > 0) {
        ssize_t w = ::write(1, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        long left = end - monotonic_ms();
        if (w < 0 && errno == EAGAIN && left > 0) {
            struct pollfd pfd = {1, POLLOUT, 0};
            poll(&pfd, 1, static_cast<int>(left));
            continue;
        }
        break;
    }
    if (flags >= 0) fcntl(1, F_SETFL, flags);
}

void arm_timer(long micros) {
    struct itimerval it {};
    it.it_value.tv_sec = micros / 1000000;
    it.it_value.tv_usec = micros % 1000000;
    setitimer(ITIMER_REAL, &it, nullptr);
}

// Puts the terminal back from inside a signal handler and dies of `sig` (with the
// handler that was there before ours, if any: a sanitizer's report); 0 leaves
// with the exit status of a way out that got stuck.
void emergency_exit(int sig) {
    if (g_emergency_len > 0) write_within_deadline(g_emergency, g_emergency_len);
    if (g_saved_ok) tcsetattr(0, TCSANOW, &g_saved_tty);
    if (sig == 0) _exit(g_exit_status);
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    const struct sigaction& before = g_previous[sig];
    bool chained = before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN &&
                   before.sa_handler != nullptr;
    sigaction(sig, chained ? &before : &sa, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

void wake_game() {
    g_woken = 1;
    if (g_pipe[1] >= 0) {
        ssize_t ignored = ::write(g_pipe[1], "s", 1);
        (void)ignored;
    }
}

void on_signal(int sig) {
    int saved_errno = errno;
    if (sig == SIGWINCH) {
        g_winch = 1;
    } else if (sig == SIGTSTP) {
        g_suspend = 1;
    } else if (sig == SIGCONT) {
        g_cont = 1;
    } else if (sig == SIGALRM) {
        // The game did not come back to the console in time to leave in order, or
        // its way out is stuck on a terminal that does not read: leave from here.
        if (g_exit_signal != 0) emergency_exit(g_exit_signal);
        if (g_restoring) emergency_exit(0);
    } else if (g_exit_signal != 0) {
        emergency_exit(sig);  // a second one before the first was served
    } else {
        g_exit_signal = sig;
        arm_timer(kLeaveMicros);
    }
    wake_game();
    errno = saved_errno;
}

void on_fatal_signal(int sig) { emergency_exit(sig); }

void install_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : kSignals) sigaction(sig, &sa, nullptr);
    sa.sa_handler = on_fatal_signal;
    sa.sa_flags = 0;
    for (int sig : kFatalSignals) {
        struct sigaction before {};
        sigaction(sig, &sa, &before);
        if (before.sa_handler != on_fatal_signal) g_previous[sig] = before;
    }
    // A sound device that is a pipe whose reader went away: a write error, no death.
    signal(SIGPIPE, SIG_IGN);
}

void default_signals() {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int sig : kSignals) sigaction(sig, &sa, nullptr);
    for (int sig : kFatalSignals) sigaction(sig, &g_previous[sig], nullptr);
}

// Stops the process as the default action of SIGTSTP would; returns once continued.
void stop_here() {
    struct sigaction sa {
    }, ours{};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, &ours);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
}

void write_all(const std::string& text) {
    const char* p = text.data();
    size_t n = text.size();
    while (n > 0) {
        ssize_t w = ::write(1, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<size_t>(w);
    }
}

// Mouse reporting: buttons, drags, in the SGR form.
const char* const kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
const char* const kMouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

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

Terminal::Terminal(bool want_mouse) {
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
    g_suspend = 0;
    g_cont = 0;
    install_signals();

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
    // never block, Ctrl+C still an interrupt, Ctrl+Z a suspend, no quit key.
    struct termios t;
    if (tcgetattr(0, &t) == 0) {
        t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP);
        t.c_lflag |= ISIG;
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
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

    mouse_ = want_mouse && real_string(tigetstr("kmous"));
    if (mouse_) write_all(kMouseOn);

    // CAN first: it ends any escape sequence the signal may have cut in two.
    std::string emergency = "\x18\x1b[0m\x1b[?25h";
    if (mouse_) emergency += kMouseOff;
    if (has_alternate_) emergency += tigetstr("rmcup");
    g_emergency_len = std::min(emergency.size(), sizeof g_emergency);
    std::memcpy(g_emergency, emergency.data(), g_emergency_len);

    resize();
}

Terminal::~Terminal() { restore(); }

int Terminal::signal_fd() const { return g_pipe[0]; }

void Terminal::restore(int status) {
    if (!active_) return;
    // Should the terminal stop reading, the way out still ends, from the handler.
    g_exit_status = status;
    g_restoring = 1;
    if (!g_exit_signal) arm_timer(1000000);
    // The final screen is what the player keeps.
    if (dirty_) flush();
    if (mouse_) write_all(kMouseOff);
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
    arm_timer(0);
    g_restoring = 0;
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
    if (!g_woken) return;
    g_woken = 0;
    // Always emptied: a byte left behind by a signal we ignore would wake the game
    // for ever.
    char buf[64];
    while (::read(g_pipe[0], buf, sizeof buf) > 0) {
    }
    if (g_exit_signal) throw ProgramExit{128 + g_exit_signal, ""};
    if (g_suspend) {
        g_suspend = 0;
        suspend();
    }
    if (g_cont) {
        g_cont = 0;
        if (active_) take_back();
    }
    if (g_winch) {
        g_winch = 0;
        if (active_) resize();
    }
}

void Terminal::suspend() {
    if (!active_) {
        stop_here();
        return;
    }
    // The shell gets the terminal as it was before the game: modes, cursor, the
    // normal screen, no mouse reports.
    if (mouse_) write_all(kMouseOff);
    curs_set(1);
    endwin();
    if (g_saved_ok) tcsetattr(0, TCSANOW, &g_saved_tty);
    std::fflush(stdout);
    double t0 = monotonic_ms() / 1000.0;
    stop_here();
    stopped_ += monotonic_ms() / 1000.0 - t0;
    g_cont = 0;
    take_back();
}

void Terminal::take_back() {
    reset_prog_mode();
    if (mouse_) write_all(kMouseOn);
    cursor_state_ = -1;
    resize();
    int want = cur_visible_ ? 1 : 0;
    curs_set(want);
    cursor_state_ = want;
}

void Terminal::interrupt() { throw ProgramExit{128 + SIGINT, ""}; }

}  // namespace tp
