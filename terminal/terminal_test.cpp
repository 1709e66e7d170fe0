#include "terminal/terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <string>

namespace tp {
namespace {

// Glyphs for a locale that is not UTF-8, on a terminal whose line-drawing set is the
// VT100 one: no byte of the C1 range, lines in the line-drawing set.
TEST(Terminal, GlyphsOutsideUtf8) {
    std::string acsc = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~00++,,--..";
    // The C locale has ASCII only: everything else is the line-drawing set or ASCII.
    const char* old = std::setlocale(LC_CTYPE, nullptr);
    std::string saved = old ? old : "C";
    std::setlocale(LC_CTYPE, "C");
    GlyphTable t = locale_glyphs(false, acsc);
    std::setlocale(LC_CTYPE, saved.c_str());
    struct Case {
        uint8_t ch;
        const char* bytes;
        bool acs;
    } cases[] = {
        {'A', "A", false},  {0xC9, "l", true},  {0xCD, "q", true}, {0xBA, "x", true},
        {0xC4, "q", true},  {0xDB, "0", true},  {0xDF, "0", true}, {0x18, "-", true},
        {0x1B, ",", true},  {0x11, ",", true},  {0xF8, "f", true}, {0x85, "a", false},
        {0xA3, "u", false}, {0x01, "?", false}, {0, " ", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t[c.ch].bytes, c.bytes) << static_cast<int>(c.ch);
        EXPECT_EQ(t[c.ch].acs, c.acs) << static_cast<int>(c.ch);
    }
    for (int b = 0; b < 256; ++b) {
        for (unsigned char u : t[b].bytes) EXPECT_TRUE(u >= 0x20 && u < 0x7F) << b;
    }
    // Without a line-drawing set the frames are ASCII.
    GlyphTable plain = locale_glyphs(false, "");
    EXPECT_EQ(plain[0xC9].bytes, "+");
    EXPECT_EQ(plain[0xCD].bytes, "-");
    EXPECT_EQ(plain[0xBA].bytes, "|");
    EXPECT_FALSE(plain[0xC9].acs);
}

// Whether `sig` with its default action ends a process: a child raises it and is
// looked at.
bool ends_a_process(int sig) {
    pid_t pid = fork();
    if (pid == 0) {
        struct rlimit none {};
        setrlimit(RLIMIT_CORE, &none);
        signal(sig, SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, sig);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        raise(sig);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
        kill(pid, SIGCONT);
        waitpid(pid, &status, 0);
    }
    return WIFSIGNALED(status);
}

TEST(Terminal, EverySignalThatWouldEndTheGamePutsTheTerminalBack) {
    // Interrupt, termination, hang-up and the alarm are answered in order; SIGPIPE is
    // ignored; SIGKILL cannot be caught. Every other signal that ends a process is
    // handled.
    const int in_order[] = {SIGINT, SIGTERM, SIGHUP, SIGALRM};
    const std::vector<int>& fatal = fatal_signals();
    for (int sig = 1; sig <= SIGRTMAX; ++sig) {
        bool want = ends_a_process(sig) && sig != SIGKILL && sig != SIGPIPE &&
                    std::ranges::find(in_order, sig) == std::end(in_order);
        EXPECT_EQ(std::ranges::find(fatal, sig) != fatal.end(), want) << "signal " << sig;
    }
    for (int sig : {SIGPROF, SIGVTALRM, SIGPWR, SIGSTKFLT, SIGIO, SIGRTMIN, SIGRTMAX}) {
        EXPECT_NE(std::ranges::find(fatal, sig), fatal.end()) << "signal " << sig;
    }
}

// A fatal signal that no fault raises, sent after the game took the terminal but before
// its first frame, waits for that frame and then puts the terminal back as ever.
TEST(Terminal, SignalBeforeTheFirstFrameIsServedAfterIt) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("TERM", "xterm", 1);
        Terminal term(false);
        raise(SIGUSR1);
        sigset_t waiting;
        sigpending(&waiting);
        if (!sigismember(&waiting, SIGUSR1)) _exit(3);  // served before any frame
        Screen screen;
        term.draw(screen);
        term.flush();
        _exit(4);  // the frame went out and the signal was not served
    }
    std::string out;
    char buf[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGUSR1);
    const size_t entered = out.find("\x1b[?1049h");
    ASSERT_NE(entered, std::string::npos);
    EXPECT_NE(out.find("\x1b[?1049l", entered), std::string::npos);
}

}  // namespace
}  // namespace tp
