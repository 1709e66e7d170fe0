#pragma once
// The test world: scripted keys with arrival times, a fake clock that waits, tones
// and tunes advance, and a game folder of its own. Whole screens and whole games
// run in milliseconds; tests read the screen cells, the sounds and the files.

#include <deque>
#include <functional>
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
    explicit FakeBackend(double start_wall = 10 * 3600.0);

    // Key codes (as polling returns them) arriving at monotonic time `at`.
    void add_keys(double at, const std::string& codes);
    // From monotonic time `at` the window is too small to show the game (or large enough
    // again); keys that arrive while it is too small are lost, as on a terminal.
    void set_hidden(double at, bool hidden);
    // Fake seconds the game may idle after the last scripted key before ScriptEnded.
    double idle_limit = 3600;

    double now() override { return clock_; }
    double wall_seconds() override;
    void collect_keys(std::deque<char>& queue) override;
    void wait(double until, std::deque<char>& queue) override;
    void present(const Screen& screen) override {
        ++presents_;
        if (on_present) on_present(screen, clock_);
    }
    // Sees every screen the game presents, with the fake time.
    std::function<void(const Screen&, double)> on_present;
    void sound(int freq, double seconds) override;
    bool hidden() override;

    void advance(double seconds) { clock_ += seconds; }
    const std::vector<ToneStep>& steps() const { return steps_; }  // every sound() call
    long presents() const { return presents_; }

private:
    // Takes the keys and window changes due by now.
    void arrive(std::deque<char>& queue);

    double clock_ = 0;
    double start_wall_;
    std::deque<std::pair<double, std::string>> script_;
    std::deque<std::pair<double, bool>> window_;  // times the window changes size
    bool hidden_ = false;
    std::vector<ToneStep> steps_;
    long presents_ = 0;
    double last_key_time_ = 0;
    long polls_without_time_ = 0;
    double last_poll_clock_ = -1;
};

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

    // Keys arriving `delay` fake seconds after the last scripted key (or now).
    TestWorld& keys(const std::string& codes, double delay = 0.05);
    // Each character of `text` as its own key.
    TestWorld& type(const std::string& text, double delay = 0.05);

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
    double last_key_ = 0;
};

}  // namespace tp
