// The idle play loop on the real clock, with a silent screen and no keys: CPU share
// of one core and wake-ups per second of the loop itself (no terminal, no sound).
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <string>

#include "console/backend.h"
#include "console/console.h"
#include "play/partita.h"
#include "state/stato.h"
#include "terminal/real_backend.h"

namespace {

// Seconds on the same monotonic clock as mono_micros(), so a deadline the console hands to wait()
// can be compared with it directly.
double mono() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

tp::Micros mono_micros() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return tp::Micros(ts.tv_sec * 1000000LL + ts.tv_nsec / 1000);
}

double seconds_of(tp::Micros t) { return static_cast<double>(t.count()) / 1e6; }

// A deadline already past returns at once. The rest is split because tv_nsec must stay below one
// second: 2.25 s left becomes 2 s and 250000000 ns.
void sleep_until(double t) {
    double left = t - mono();
    if (left <= 0) return;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(left);
    ts.tv_nsec = static_cast<long>((left - static_cast<double>(ts.tv_sec)) * 1e9);
    nanosleep(&ts, nullptr);
}

// Thrown by wait() to break out of play_game() when the measuring time is up; main() catches it.
struct Done {};

struct Snapshot {
    double t = 0, cpu = 0;
    long switches = 0;
};

Snapshot snapshot() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    Snapshot s;
    s.t = mono();
    s.cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
            static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    // Voluntary context switches: the process gave up the processor to sleep, so each one stands
    // for a later wake-up.
    s.switches = ru.ru_nvcsw;
    return s;
}

class IdleBackend : public tp::Backend {
public:
    IdleBackend(double from, double to) : from_(from), to_(to) {}
    tp::Micros now() override { return mono_micros(); }
    // Ten hours plus the monotonic clock; the console takes it modulo one day, so it may run past
    // midnight.
    tp::Micros wall_clock() override { return tp::Micros(36000000000LL) + mono_micros(); }
    void collect_keys(std::deque<char>& /*queue*/) override {}
    // Both readings are taken on entry, before any sleep, so the measured span starts and ends at
    // a wait and can be a little longer than asked. started_ keeps later waits from overwriting
    // the first reading.
    void wait(tp::Micros until, std::deque<char>& /*queue*/) override {
        if (!started_ && mono() >= from_) {
            start = snapshot();
            presents_at_start = presents;
            started_ = true;
        }
        if (mono() >= to_) {
            end = snapshot();
            throw Done{};
        }
        sleep_until(seconds_of(until));
    }
    void present(const tp::Screen& /*screen*/) override { ++presents; }
    // Silent, but it still takes the full length, so tunes hold the game as long as real ones
    // would.
    void sound(int /*freq*/, tp::Micros length) override {
        sleep_until(mono() + seconds_of(length));
    }
    tp::Files& files() override { return files_; }

    Snapshot start, end;
    long presents = 0, presents_at_start = 0;

private:
    double from_, to_;
    bool started_ = false;
    tp::DiskFiles files_;
};

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::strtod(argv[1], nullptr) : 20;
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp() overwrites the X's in place and returns a pointer into this string, which must
    // therefore outlive every use of folder.
    std::string pattern = std::string(tmp ? tmp : "/tmp") + "/tpbench-XXXXXX";
    char* folder = mkdtemp(pattern.data());
    if (!folder) return 1;
    std::string records;
    for (int i = 0; i < 10; ++i) records += "\"--------------\",\"9999\"\r\n";
    std::FILE* f = std::fopen((std::string(folder) + "/tempo.max").c_str(), "wb");
    if (!f) return 1;
    std::fputs(records.c_str(), f);
    std::fclose(f);

    double t0 = mono();
    IdleBackend backend(t0 + 6, t0 + 6 + seconds);  // after the start sequence
    tp::Console con(backend, folder);
    tp::Stato s;
    for (int r = 1; r <= 19; ++r) {
        // Neighbours in a row are successive letters and each row starts 7 further on: row 1,
        // column 1 gives 8, an 'I'.
        for (int c = 1; c <= 17; ++c)
            s.RI[r][c] = std::string(1, static_cast<char>('A' + (r * 7 + c) % 26));
    }
    // Lengths go up in pairs, from 4 for k = 1 and 2 to 12 for k = 17 and 18.
    for (int k = 1; k <= 18; ++k)
        s.PAR2[k] = std::string(static_cast<size_t>(4 + (k - 1) / 2), 'Q');
    s.FO = 1;
    s.FR = 7;
    s.CR = 2;
    s.CC = 1;
    s.TPO = 30;
    s.SOU = 1;
    s.TIPO2 = 1;
    s.NOMSELEZ = "tempo.max";
    tp::Partita g(s, con);
    try {
        tp::play_game(g);
    } catch (const Done&) {
    }
    // The file goes first, since rmdir() removes only an empty folder.
    std::remove((std::string(folder) + "/tempo.max").c_str());
    rmdir(folder);
    const Snapshot& a = backend.start;
    const Snapshot& b = backend.end;
    // Rates use the time really measured, not the seconds requested.
    double span = b.t - a.t;
    std::printf("idle play loop, %.1f s, pass time %.3f ms:\n", span,
                1000.0 / tp::kPassesPerSecond);
    std::printf("  CPU       %.3f %% of one core\n", 100 * (b.cpu - a.cpu) / span);
    std::printf("  wake-ups  %.1f per second\n",
                static_cast<double>(b.switches - a.switches) / span);
    std::printf("  presents  %.1f per second\n",
                static_cast<double>(backend.presents - backend.presents_at_start) / span);
    return 0;
}
