#define NCURSES_NOMACROS
#include "console/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <stdexcept>
#include <unordered_map>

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

// Terminfo strings may ask for padding ("$<5>"); a terminal emulator needs none, and
// sending it would mean sleeping or filler bytes.
std::string unpadded(const char* s) {
    std::string out;
    if (!real_string(s)) return out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* close = std::strchr(p, '>');
            if (close) {
                p = close;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

std::string cap(const char* name) { return unpadded(tigetstr(name)); }

bool flag(const char* name) { return tigetflag(name) > 0; }

TermCaps terminfo_caps() {
    TermCaps c;
    std::string cup = cap("cup"), setaf = cap("setaf"), setab = cap("setab");
    // Formatted once each: a frame asks for the same few again and again.
    if (!cup.empty()) {
        auto seen = std::make_shared<std::unordered_map<int, std::string>>();
        c.cup = [cup, seen](int row, int col) {
            auto [it, fresh] = seen->try_emplace(row * 4096 + col);
            if (fresh) it->second = unpadded(tiparm(cup.c_str(), row, col));
            return it->second;
        };
    }
    int colours = tigetnum("colors");
    if (!setaf.empty() && !setab.empty() && colours >= 8) {
        c.colors = colours >= 16 ? 16 : 8;
        auto fg = std::make_shared<std::array<std::string, 16>>();
        auto bg = std::make_shared<std::array<std::string, 16>>();
        for (int n = 0; n < c.colors; ++n) {
            (*fg)[n] = unpadded(tiparm(setaf.c_str(), n));
            (*bg)[n] = unpadded(tiparm(setab.c_str(), n));
        }
        c.setaf = [fg](int n) { return (*fg)[n & 15]; };
        c.setab = [bg](int n) { return (*bg)[n & 15]; };
    }
    c.sgr0 = cap("sgr0");
    c.op = cap("op");
    c.bold = cap("bold");
    c.dim = cap("dim");
    c.blink = cap("blink");
    c.rev = cap("rev");
    c.smul = cap("smul");
    c.smacs = cap("smacs");
    c.rmacs = cap("rmacs");
    c.civis = cap("civis");
    c.cnorm = cap("cnorm");
    c.clear = cap("clear");
    c.el = cap("el");
    c.bce = flag("bce");
    c.last_cell_scrolls = flag("am") && !flag("xenl");
    return c;
}

}  // namespace

GlyphTable locale_glyphs(bool utf8_locale, const std::string& acsc) {
    if (utf8_locale) return utf8_glyphs();
    GlyphTable t;
    for (int b = 0; b < 256; ++b) {
        char32_t cp = cp437_to_unicode(static_cast<uint8_t>(b));
        Glyph& g = t[b];
        if (cp < 0x7F) {
            g.bytes = std::string(1, static_cast<char>(cp));
            continue;
        }
        char buf[MB_LEN_MAX];
        std::mbstate_t st{};
        size_t n = std::wcrtomb(buf, static_cast<wchar_t>(cp), &st);
        bool ok = n != static_cast<size_t>(-1) && n > 0;
        for (size_t i = 0; ok && i < n; ++i) {
            auto u = static_cast<unsigned char>(buf[i]);
            ok = u >= 0x20 && u != 0x7F && !(u >= 0x80 && u < 0xA0);
        }
        if (ok) {
            g.bytes.assign(buf, n);
            continue;
        }
        char letter = acs_letter(cp);
        size_t at = std::string::npos;
        for (size_t i = 0; letter && i + 1 < acsc.size(); i += 2) {
            if (acsc[i] == letter) at = i;
        }
        auto mapped = at == std::string::npos ? 0 : static_cast<unsigned char>(acsc[at + 1]);
        if (mapped >= 0x20 && mapped < 0x7F) {
            g.bytes = std::string(1, static_cast<char>(mapped));
            g.acs = true;
        } else {
            g.bytes = std::string(1, ascii_fallback(cp));
        }
    }
    return t;
}

Terminal::Terminal() {
    if (!isatty(0) || !isatty(1)) {
        throw std::runtime_error("va avviato in un terminale");
    }
    // The player's locale says how characters reach the terminal.
    std::setlocale(LC_ALL, "");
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

    curs_set(0);
    has_alternate_ = real_string(tigetstr("rmcup"));
    TermCaps caps = terminfo_caps();
    frame_ = std::make_unique<FrameOut>(caps, locale_glyphs(is_utf8_locale(), cap("acsc")));
    // Frames go out through a file description of our own, so that writing without
    // blocking leaves the shell's standard output as it was.
    if (const char* tty = ttyname(1)) {
        int fd = ::open(tty, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            out_fd_ = fd;
            own_out_fd_ = true;
        }
    }

    // CAN first: it ends any escape sequence the signal may have cut in two.
    std::string emergency = "\x18\x1b[0m\x1b[?25h";
    if (has_alternate_) emergency += tigetstr("rmcup");
    g_emergency_len = std::min(emergency.size(), sizeof g_emergency);
    std::memcpy(g_emergency, emergency.data(), g_emergency_len);

    // The first frame is the game's first screen: nothing goes out before it.
    resize(false);
}

Terminal::~Terminal() { restore(); }

int Terminal::signal_fd() const { return g_pipe[0]; }

void Terminal::restore() {
    if (!active_) return;
    alarm(0);
    // The final screen is what the player keeps.
    if (dirty_) {
        drain(1.0);
        flush();
    }
    drain(1.0);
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
    send(frame_->leave());
    drain(0.2);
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
        std::string out = frame_->caps().clear + frame_->as_lines(latest_, rows);
        std::fwrite(out.data(), 1, out.size(), stdout);
    } else if (const char* cup = tigetstr("cup"); real_string(cup)) {
        // The screen stays as it is; the prompt goes below its last row in use, not
        // over the bottom row.
        putp(tiparm(cup, std::min(below, lines - 1), 0));
        if (below >= lines) std::fputs("\r\n", stdout);
    }
    std::fflush(stdout);
    if (own_out_fd_) ::close(out_fd_);
    own_out_fd_ = false;
    out_fd_ = 1;
    default_signals();
    g_emergency_len = 0;
}

void Terminal::draw(const Screen& screen) {
    bool changed =
        screen.cursor_visible() != cur_visible_ ||
        (screen.cursor_visible() && (screen.row() != cur_row_ || screen.col() != cur_col_));
    // Cells are plain bytes: the whole screen compares as one block.
    static_assert(sizeof(CellGrid) == kRows * kCols * sizeof(Cell));
    if (std::memcmp(&latest_, &screen.cells(), sizeof latest_) != 0) {
        latest_ = screen.cells();
        changed = true;
    }
    cur_visible_ = screen.cursor_visible();
    cur_row_ = screen.row();
    cur_col_ = screen.col();
    if (changed) dirty_ = true;
}

bool Terminal::send(const std::string& bytes) {
    pending_ += bytes;
    while (!pending_.empty()) {
        ssize_t n = ::write(out_fd_, pending_.data(), pending_.size());
        if (n > 0) {
            pending_.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Gone (hung up): nothing will ever take the rest.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) pending_.clear();
        break;  // full for now: what is left waits
    }
    return pending_.empty();
}

// Waits up to `seconds` for the terminal to take what is queued.
void Terminal::drain(double seconds) {
    int left_ms = static_cast<int>(seconds * 1000);
    while (!send() && left_ms > 0) {
        struct pollfd p = {out_fd_, POLLOUT, 0};
        if (poll(&p, 1, std::min(left_ms, 50)) < 0 && errno != EINTR) break;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) break;
        left_ms -= 50;
    }
}

void Terminal::flush() {
    if (!active_ || too_small_) {
        dirty_ = false;
        return;
    }
    // The terminal is still busy with the last frame: this one waits and merges with
    // the next.
    if (!send()) return;
    dirty_ = false;
    CursorState cursor{cur_visible_, cur_row_, cur_col_};
    send(shown_valid_ ? frame_->diff(shown_, latest_, cursor) : frame_->full(latest_, cursor));
    shown_ = latest_;
    shown_valid_ = true;
}

void Terminal::resize(bool redraw) {
    struct winsize ws {};
    if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        resize_term(ws.ws_row, ws.ws_col);
    }
    too_small_ = LINES < kRows || COLS < kCols;
    off_row_ = std::max(0, (LINES - kRows) / 2);
    off_col_ = std::max(0, (COLS - kCols) / 2);
    frame_->place(LINES, COLS, off_row_, off_col_);
    shown_valid_ = false;
    dirty_ = true;
    if (too_small_) {
        char size[64];
        std::snprintf(size, sizeof size, "(ora %dx%d)", COLS, LINES);
        const std::string lines[] = {"Allarga la finestra del terminale", "ad almeno 80x25", size};
        send(frame_->message(lines, 3));
    } else if (redraw) {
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
