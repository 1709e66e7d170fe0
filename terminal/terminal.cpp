#include "terminal/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "console/exit.h"
#include "terminal/glyphs.h"
#include "terminal/terminfo.h"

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
struct termios g_game_tty;  // the modes of the game, set again after a suspend
bool g_game_ok = false;
bool g_saved_ok = false;
char g_emergency[256];
size_t g_emergency_len = 0;
int g_out_fd = 1;  // where the game's frames go

// Signals the game answers in order: on the next pass (or, when it does not come
// back in time, from the handler).
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGALRM, SIGTSTP, SIGCONT};
struct sigaction g_previous[NSIG];

// How long the way out may wait for a terminal that does not read.
constexpr long kLeaveMicros = 500000;
constexpr long kEmergencyWriteMs = 200;

long monotonic_ms() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// Writes what the terminal takes within a short deadline, never blocking: the
// descriptor is shared with the shell, so its flags are put back afterwards.
void write_within_deadline(const char* p, size_t n) {
    int fd = g_out_fd;
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    long end = monotonic_ms() + kEmergencyWriteMs;
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        long left = end - monotonic_ms();
        if (w < 0 && errno == EAGAIN && left > 0) {
            struct pollfd pfd = {fd, POLLOUT, 0};
            poll(&pfd, 1, static_cast<int>(left));
            continue;
        }
        break;
    }
    if (flags >= 0) fcntl(fd, F_SETFL, flags);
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

// By default these stop the process, continue it or pass unseen; every other signal
// ends it.
bool ends_by_default(int sig) {
    switch (sig) {
        case SIGCHLD:
        case SIGCONT:
        case SIGSTOP:
        case SIGTSTP:
        case SIGTTIN:
        case SIGTTOU:
        case SIGURG:
        case SIGWINCH:
            return false;
        default:
            return true;
    }
}

// Raised by the game's own faults or by abort(): a blocked one would kill the process
// at once (or not be blocked at all), so these get their handler first.
bool raised_by_a_fault(int sig) {
    switch (sig) {
        case SIGILL:
        case SIGTRAP:
        case SIGABRT:
        case SIGBUS:
        case SIGFPE:
        case SIGSEGV:
        case SIGSYS:
            return true;
        default:
            return false;
    }
}

bool g_fatal_set[NSIG];   // our handler is in for this signal
bool g_deferred = false;  // the rest of the fatal signals blocked until the first frame
sigset_t g_mask_before;

void set_fatal_handler(int sig) {
    struct sigaction sa {};
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    struct sigaction before {};
    sigaction(sig, &sa, &before);
    if (before.sa_handler != on_fatal_signal) g_previous[sig] = before;
    g_fatal_set[sig] = true;
}

// The signals that a fault raises get their handlers now; every other fatal one is
// held, in one call, and gets its handler once the first frame is out (a signal sent
// meanwhile waits and is served then).
void install_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : kSignals) sigaction(sig, &sa, nullptr);
    sigset_t held;
    sigemptyset(&held);
    for (int sig : fatal_signals()) {
        if (raised_by_a_fault(sig)) {
            set_fatal_handler(sig);
        } else if (!g_fatal_set[sig]) {
            sigaddset(&held, sig);
        }
    }
    if (!g_deferred && sigprocmask(SIG_BLOCK, &held, &g_mask_before) == 0) g_deferred = true;
    // A sound device that is a pipe whose reader went away: a write error, no death.
    signal(SIGPIPE, SIG_IGN);
}

// The held signals get their handlers, then whatever came meanwhile is served.
void settle_signals() {
    if (!g_deferred) return;
    for (int sig : fatal_signals()) {
        if (!g_fatal_set[sig]) set_fatal_handler(sig);
    }
    g_deferred = false;
    sigprocmask(SIG_SETMASK, &g_mask_before, nullptr);
}

void default_signals() {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int sig : kSignals) sigaction(sig, &sa, nullptr);
    for (int sig : fatal_signals()) {
        if (g_fatal_set[sig]) sigaction(sig, &g_previous[sig], nullptr);
        g_fatal_set[sig] = false;
    }
    if (g_deferred) sigprocmask(SIG_SETMASK, &g_mask_before, nullptr);
    g_deferred = false;
}

// Stops the process as the default action of `sig` would (SIGTSTP: this process;
// SIGTTOU: its whole job, as the terminal stops it); returns once continued.
void stop_here(int sig = SIGTSTP) {
    struct sigaction sa {
    }, ours{};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, &ours);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    if (sig == SIGTSTP) {
        raise(sig);
    } else {
        kill(0, sig);
    }
    sigaction(sig, &ours, nullptr);
}

// Whether the terminal is the game's now (or the game has none to share).
bool in_foreground() {
    pid_t owner = tcgetpgrp(0);
    return owner < 0 || owner == getpgrp();
}

// Continued in the background (bg), the game stops again as a job that wants the
// terminal does, until the shell gives it the terminal (fg). Whatever the job's
// signals: a shell may have left SIGTTOU ignored, and then the terminal would not
// stop it. A group that cannot be stopped (orphaned) goes on after a few tries.
void wait_for_foreground() {
    for (int tries = 0; tries < 100 && !in_foreground(); ++tries) stop_here(SIGTTOU);
}

// Mouse reporting: buttons, drags, in the SGR form.
const char* const kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
const char* const kMouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

bool is_utf8_locale() {
    const char* cs = nl_langinfo(CODESET);
    return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

bool blank(const Cell& c) { return (c.ch == ' ' || c.ch == 0) && (c.bg & 7) == 0; }

// Terminfo strings may ask for padding ("$<5>"); a terminal emulator needs none, and
// sending it would mean sleeping or filler bytes.
std::string unpadded(const std::string& s) {
    std::string out;
    for (const char* p = s.c_str(); *p; ++p) {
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

std::string cap(const char* name) { return unpadded(terminfo::str(name)); }

bool flag(const char* name) { return terminfo::flag(name); }

TermCaps terminfo_caps() {
    TermCaps c;
    std::string cup = cap("cup"), setaf = cap("setaf"), setab = cap("setab");
    // Formatted once each: a frame asks for the same few again and again.
    if (!cup.empty()) {
        auto seen = std::make_shared<std::unordered_map<int, std::string>>();
        c.cup = [cup, seen](int row, int col) {
            auto [it, fresh] = seen->try_emplace(row * 4096 + col);
            if (fresh) it->second = unpadded(terminfo::param(cup, row, col));
            return it->second;
        };
    }
    int colours = terminfo::num("colors");
    if (!setaf.empty() && !setab.empty() && colours >= 8) {
        c.colors = colours >= 16 ? 16 : 8;
        auto fg = std::make_shared<std::array<std::string, 16>>();
        auto bg = std::make_shared<std::array<std::string, 16>>();
        for (int n = 0; n < c.colors; ++n) {
            (*fg)[n] = unpadded(terminfo::param(setaf, n));
            (*bg)[n] = unpadded(terminfo::param(setab, n));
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

const std::vector<int>& fatal_signals() {
    static const std::vector<int> list = [] {
        std::vector<int> out;
        for (int sig = 1; sig <= SIGRTMAX && sig < NSIG; ++sig) {
            // SIGKILL cannot be caught; SIGPIPE is ignored (a sound device whose
            // reader went away is a write error); the C library keeps a few real-time
            // signals of its own and refuses handlers for them.
            if (!ends_by_default(sig) || sig == SIGKILL || sig == SIGPIPE) continue;
            if (std::ranges::find(kSignals, sig) != std::end(kSignals)) continue;
            // Known without asking the system: one call a signal, the one that sets it.
            if (sig > SIGSYS && sig < SIGRTMIN) continue;
            out.push_back(sig);
        }
        return out;
    }();
    return list;
}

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

Terminal::Terminal(bool want_mouse) {
    if (!isatty(0) || !isatty(1)) {
        throw std::runtime_error("va avviato in un terminale");
    }
    g_saved_ok = tcgetattr(0, &g_saved_tty) == 0;

    // Our handlers go in before anything else can take these signals.
    if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    }
    g_exit_signal = 0;
    g_winch = 0;
    g_suspend = 0;
    g_cont = 0;
    install_signals();

    if (!terminfo::load(1)) {
        default_signals();
        const char* term = std::getenv("TERM");
        throw std::runtime_error(std::string("terminale sconosciuto (TERM=") + (term ? term : "") +
                                 ")");
    }
    if (terminfo::str("cup").empty()) {
        // A terminal that cannot place the cursor (TERM=dumb) could not show a single screen.
        default_signals();
        const char* term = std::getenv("TERM");
        throw std::runtime_error(std::string("il terminale (TERM=") + (term ? term : "") +
                                 ") non sa posizionare il cursore");
    }
    active_ = true;

    // Raw bytes with no echo and no line editing, Ctrl+S and Ctrl+Q for the game instead
    // of flow control, reads that never block, no output translation (frames place
    // every row themselves), Ctrl+C still an interrupt that keeps the input, Ctrl+Z a
    // suspend, no quit key.
    struct termios t = g_saved_tty;
    if (g_saved_ok) {
        t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP);
        t.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
        t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
        t.c_lflag |= ISIG | NOFLSH;
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        t.c_cc[VQUIT] = _POSIX_VDISABLE;
        t.c_cc[VLNEXT] = _POSIX_VDISABLE;
        g_game_ok = tcsetattr(0, TCSANOW, &t) == 0;
        g_game_tty = t;
    }

    has_alternate_ = !terminfo::str("rmcup").empty();
    TermCaps caps = terminfo_caps();
    frame_ = std::make_unique<FrameOut>(caps, locale_glyphs(is_utf8_locale(), cap("acsc")));
    // Frames go out through a file description of our own, so that writing without
    // blocking leaves the shell's standard output as it was.
    // The terminal itself in one call where /proc shows it, else by its name.
    constexpr int kOpenOut = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open("/proc/self/fd/1", kOpenOut);
    if (fd < 0) {
        const char* tty = ttyname(1);
        fd = tty ? ::open(tty, kOpenOut) : -1;
    }
    if (fd >= 0) {
        out_fd_ = fd;
        own_out_fd_ = true;
    }

    g_out_fd = out_fd_;
    mouse_ = want_mouse && !terminfo::str("kmous").empty();
    rows_ = terminfo::num("lines") > 0 ? terminfo::num("lines") : kRows;
    cols_ = terminfo::num("cols") > 0 ? terminfo::num("cols") : kCols;
    // The terminal's modes go out with the first frame, in its one write.
    entering_ = true;

    // CAN first: it ends any escape sequence the signal may have cut in two.
    std::string emergency = "\x18\x1b[0m\x1b[?25h";
    if (mouse_) emergency += kMouseOff;
    emergency += terminfo::str("rmcup");
    g_emergency_len = std::min(emergency.size(), sizeof g_emergency);
    std::memcpy(g_emergency, emergency.data(), g_emergency_len);

    // The first frame is the game's first screen: nothing goes out before it.
    resize(false);
}

Terminal::~Terminal() { restore(); }

int Terminal::signal_fd() const { return g_pipe[0]; }

void Terminal::restore(int status) {
    if (!active_) return;
    // Should the terminal stop reading, the way out still ends, from the handler.
    g_exit_status = status;
    g_restoring = 1;
    if (!g_exit_signal) arm_timer(3000000);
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
    int lines = rows_;
    int below = off_row_ + rows;  // the terminal row after the last one in use
    send(leaving());
    drain(0.2);
    if (g_saved_ok) tcsetattr(0, TCSANOW, &g_saved_tty);
    if (too_small_) {
        // An 80-column screen would only wrap in this window: leave it clean instead, the
        // request to enlarge it gone.
        if (std::string clear = terminfo::str("clear"); !has_alternate_ && !clear.empty()) {
            terminfo::put(clear);
        }
    } else if (has_alternate_) {
        // The alternate screen is gone with the game: show its last screen again on
        // the normal one, with the shell's prompt after its last row in use.
        std::string out = frame_->caps().clear + frame_->as_lines(latest_, rows);
        std::fwrite(out.data(), 1, out.size(), stdout);
    } else if (std::string cup = terminfo::str("cup"); !cup.empty()) {
        // The screen stays as it is; the prompt goes below its last row in use, not
        // over the bottom row.
        terminfo::put(terminfo::param(cup, std::min(below, lines - 1), 0));
        if (below >= lines) std::fputs("\r\n", stdout);
    }
    std::fflush(stdout);
    if (own_out_fd_) ::close(out_fd_);
    own_out_fd_ = false;
    out_fd_ = 1;
    g_out_fd = 1;
    arm_timer(0);
    g_restoring = 0;
    default_signals();
    g_emergency_len = 0;
}

void Terminal::draw(const Screen& screen) {
    bool changed =
        screen.cursor_visible() != cur_visible_ ||
        (screen.cursor_visible() && (screen.row() != cur_row_ || screen.col() != cur_col_));
    // Cells are plain bytes: the whole screen compares as one block.
    static_assert(sizeof(CellGrid) == sizeof(Cell) * kRows * kCols);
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
    const bool writing = !pending_.empty();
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
    // The first frame is out (or on its way): the held signals now.
    if (writing) settle_signals();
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
    std::string out = std::move(modes_);
    modes_.clear();
    out += shown_valid_ ? frame_->diff(shown_, latest_, cursor) : frame_->full(latest_, cursor);
    send(out);
    shown_ = latest_;
    shown_valid_ = true;
}

void Terminal::resize(bool redraw) {
    struct winsize ws {};
    if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        rows_ = ws.ws_row;
        cols_ = ws.ws_col;
    }
    if (entering_) {
        modes_ = entering() + modes_;
        entering_ = false;
    }
    too_small_ = rows_ < kRows || cols_ < kCols;
    off_row_ = std::max(0, (rows_ - kRows) / 2);
    off_col_ = std::max(0, (cols_ - kCols) / 2);
    frame_->place(rows_, cols_, off_row_, off_col_);
    shown_valid_ = false;
    dirty_ = true;
    if (too_small_) {
        char size[64];
        std::snprintf(size, sizeof size, "(ora %dx%d)", cols_, rows_);
        const std::string lines[] = {"Allarga la finestra del terminale", "ad almeno 80x25", size};
        send(std::exchange(modes_, {}) + frame_->message(lines, 3));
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
    drain(0.2);
    send(leaving());
    drain(0.2);
    if (g_saved_ok) tcsetattr(0, TCSANOW, &g_saved_tty);
    std::fflush(stdout);
    long t0 = monotonic_ms();
    stop_here();
    // Time in the background is away too: it counts until the game has the
    // terminal again.
    wait_for_foreground();
    stopped_ += (monotonic_ms() - t0) * 1_ms;
    g_cont = 0;
    take_back();
}

void Terminal::take_back() {
    if (g_game_ok) tcsetattr(0, TCSANOW, &g_game_tty);
    // Back on the game's screen, every cell sent again.
    entering_ = true;
    pending_.clear();
    resize();
}

// The game's modes: line drawing set up, the alternate screen, one scroll region of
// the whole window, no insert mode, cursor keys in their normal form, the mouse on.
std::string Terminal::entering() const {
    std::string out = cap("enacs") + cap("smcup");
    if (std::string csr = cap("csr"); !csr.empty())
        out += unpadded(terminfo::param(csr, 0, rows_ - 1));
    out += cap("rmir") + cap("rmkx");
    if (mouse_) out += kMouseOn;
    return out;
}

// Back to the shell's screen with a visible cursor and no colours, no mouse reports.
std::string Terminal::leaving() {
    return std::string(mouse_ ? kMouseOff : "") + frame_->leave() + frame_->caps().cnorm +
           cap("rmcup");
}

void Terminal::interrupt() { throw ProgramExit{128 + SIGINT, ""}; }

}  // namespace tp
