#include "terminal/terminal.h"

#include <gtest/gtest.h>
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

}  // namespace
}  // namespace tp
