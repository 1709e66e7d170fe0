#pragma once
// The test world: scripted keys with arrival times, a fake clock that waits, tones
// and tunes advance, and a game folder of its own. Whole screens and whole games
// run in milliseconds; tests read the screen cells, the sounds and the files.

#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/console.h"
#include "console/keyqueue.h"

namespace tp {

// Thrown when the game waits for a key that the script will never give, or idles
// far past the last scripted key: the test then reads what is on the screen.
struct ScriptEnded : std::runtime_error {
    ScriptEnded() : std::runtime_error("key script ended") {}
};
// Thrown when the game polls a million times without letting the clock move.
struct BusyLoop : std::runtime_error {
    BusyLoop() : std::runtime_error("game polls without waiting") {}
};

class FakeBackend : public Backend {
public:
    explicit FakeBackend(Micros start_wall = 10 * 3600_s);

    // Key codes (as polling returns them) arriving at monotonic time `at`.
    void add_keys(Micros at, const std::string& codes);
    // From monotonic time `at` the window is too small to show the game (or large enough
    // again); keys that arrive while it is too small are lost, as on a terminal.
    void set_hidden(Micros at, bool hidden);
    // Fake time the game may idle after the last scripted key before ScriptEnded.
    Micros idle_limit = 3600_s;

    Micros now() override { return clock_; }
    Micros wall_clock() override;
    void collect_keys(std::deque<char>& queue) override;
    void wait(Micros until, std::deque<char>& queue) override;
    void present(const Screen& screen) override {
        ++presents_;
        if (on_present) on_present(screen, clock_);
    }
    // Sees every screen the game presents, with the fake time.
    std::function<void(const Screen&, Micros)> on_present;
    void sound(int freq, Micros length) override;
    bool hidden() override;

    void advance(Micros span) { clock_ += span; }
    const std::vector<ToneStep>& steps() const { return steps_; }  // every sound() call
    long presents() const { return presents_; }

private:
    // Takes the keys and window changes due by now.
    void arrive(std::deque<char>& queue);

    Micros clock_;
    Micros start_wall_;
    std::deque<std::pair<Micros, std::string>> script_;
    std::deque<std::pair<Micros, bool>> window_;  // times the window changes size
    bool hidden_ = false;
    std::vector<ToneStep> steps_;
    long presents_ = 0;
    Micros last_key_time_;
    long polls_without_time_ = 0;
    Micros last_poll_clock_ = Micros(-1);
};

// A test's time given in seconds, to the microsecond.
inline Micros seconds(double s) { return Micros(static_cast<std::int64_t>(std::llround(s * 1e6))); }
// Times in test messages.
inline void PrintTo(Micros t, std::ostream* os) { *os << t.count() << " us"; }

// Mouse gestures at screen cells, as the terminal's reports give them.
std::string click(int row, int col, bool right = false, bool twice = false);
// Pressed on (row, col), moved over each cell of `path`, released on its last.
std::string drag(int row, int col, const std::vector<std::pair<int, int>>& path);

// A fake backend, a console on it and a fresh game folder, removed afterwards.
class TestWorld {
    std::string dir_;  // first: the console is built on it

public:
    TestWorld();
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    FakeBackend backend;
    Console con;

    // Keys arriving `delay` after the last scripted key (or now).
    TestWorld& keys(const std::string& codes, Micros delay = 50_ms);
    // Each character of `text` as its own key.
    TestWorld& type(const std::string& text, Micros delay = 50_ms);

    const std::string& dir() const { return dir_; }
    void put_file(const std::string& name, const std::string& bytes);
    std::string file(const std::string& name) const;  // "" when missing
    bool has_file(const std::string& name) const;
    // Copies a delivered file from data/ into the game folder.
    void put_data_file(const std::string& name);

    // Text of row r from column c, n characters (to the end when n < 0).
    std::string text(int row, int col, int n = -1) const;

private:
    static std::string make_dir();
    Micros last_key_;
};

}  // namespace tp
