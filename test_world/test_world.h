#pragma once
// The test world: scripted keys with arrival times, a fake clock that waits, tones
// and tunes advance, and a game folder of its own. Whole screens and whole games
// run in milliseconds; tests read the screen cells, the sounds and the files.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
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

// A step of reading or replacing a file, which a test can make fail; `lock` fails as
// where the machine gives no lock.
enum class FileStep { read, create, write, sync, close, rename, lock };

// The game folder's files in memory: paths to bytes, no links, no folders of their own.
// A test scripts the failures of a full or failing disk step by step.
class MemoryFiles : public Files {
public:
    // The next `step` on the file `name`, or on the temporary twin of a write of it,
    // fails with `error` (ENOSPC, EIO...).
    void fail(const std::string& name, FileStep step, int error);

    void put(const std::string& path, const std::string& bytes);
    const std::string* find(const std::string& path) const;  // nullptr when missing
    // Another game in the folder holds the lock of the file `name` for this game's next
    // `tries` tries; `before_release` is what it does with the lock (writes its table).
    void hold_lock(const std::string& name, int tries, std::function<void()> before_release = {});
    // Whether this game holds the lock of the file `name`.
    bool locked(const std::string& name) const;

    int info(const std::string& path, Info& info) override;
    int read_link(const std::string& path, std::string& link) override;
    int read(const std::string& path, std::size_t max, std::string& data) override;
    int read_part(const std::string& path, std::size_t offset, std::size_t max,
                  std::string& data) override;
    int create(std::string& path, std::size_t suffix, const Info& like, int& handle) override;
    int write(int handle, const std::string& bytes) override;
    int sync(int handle) override;
    int close(int handle) override;
    int rename(const std::string& from, const std::string& to) override;
    void remove(const std::string& path) override;
    void sync_folder(const std::string& /*dir*/) override {}
    std::vector<std::string> entries(const std::string& dir) override;
    unsigned new_file_mode() override { return 0644; }
    int lock(const std::string& path, int& handle) override;
    void unlock(int handle) override;

private:
    // The error scripted for this step on this path, taken; 0 when none.
    int failure(const std::string& path, FileStep step);
    // The path of an open handle; nullptr when it is not open.
    const std::string* opened(int handle) const;

    struct Failure {
        std::string name;
        FileStep step;
        int error;
    };
    std::vector<Failure> failures_;
    std::map<std::string, std::pair<std::string, unsigned>> files_;  // bytes and mode
    std::map<int, std::string> open_;                                // handle: path
    std::map<int, std::string> locks_;                               // handle: path
    struct OtherGame {
        std::string name;
        int tries;
        std::function<void()> before_release;
    };
    std::vector<OtherGame> holders_;
    int next_handle_ = 3;
    long made_ = 0;  // names made by create
};

class FakeBackend : public Backend {
public:
    explicit FakeBackend(Micros start_wall = 10 * 3600_s);
    ~FakeBackend() override;
    FakeBackend(const FakeBackend&) = delete;
    FakeBackend& operator=(const FakeBackend&) = delete;

    // Key codes (as polling returns them) arriving at monotonic time `at`. Keys due
    // while a tone or a tune sounds reach the console when it ends, as typed while
    // the game was busy: they meet the 15-key rule, as on the terminal.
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
    // What the game stated it waits for, each change in order, and what it said.
    void prompt(const Prompt& p) override { prompts.push_back(p); }
    void announce(const std::string& sentence) override { said.push_back(sentence); }
    std::vector<Prompt> prompts;
    std::vector<std::string> said;
    void sound(int freq, Micros length) override;
    bool hidden() override;
    bool keeps_sounds() const override { return true; }
    // In memory, or on the disk after use_disk().
    Files& files() override;
    MemoryFiles& memory() { return memory_; }
    const MemoryFiles& memory() const { return memory_; }
    void use_disk();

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
    MemoryFiles memory_;
    std::unique_ptr<Files> disk_;
};

// A test's time given in seconds, to the microsecond.
inline Micros seconds(double s) { return Micros(static_cast<std::int64_t>(std::llround(s * 1e6))); }
// Times in test messages.
inline void PrintTo(Micros t, std::ostream* os) { *os << t.count() << " us"; }

// Mouse gestures at screen cells, as the terminal's reports give them.
std::string click(int row, int col, bool right = false, bool twice = false);
// Pressed on (row, col), moved over each cell of `path`, released on its last.
std::string drag(int row, int col, const std::vector<std::pair<int, int>>& path);

// Where a TestWorld keeps its files: TestWorld w(on_disk).
struct OnDisk {};
inline constexpr OnDisk on_disk{};

// A fake backend, a console on it and a fresh game folder: in memory, or on the disk
// (a temporary folder, removed afterwards) for the tests of what only a disk has.
// Every file data/ delivers: the settings and flag files, the records file of each family
// and the word file of each search type.
std::vector<const char*> delivered_files();

class TestWorld {
    std::string dir_;  // first: the console is built on it

public:
    TestWorld();
    explicit TestWorld(OnDisk disk);
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    FakeBackend backend;
    Console con;

    // Keys arriving `delay` after the last scripted key (or now).
    TestWorld& keys(const std::string& codes, Micros delay = 50_ms);
    // Each character of `text` as its own key.
    TestWorld& type(const std::string& text, Micros delay = 50_ms);

    // The game folder as the console names it.
    const std::string& folder() const { return dir_; }
    // The real folder of a world on the disk; a world in memory has none (throws).
    const std::string& dir() const;
    // The files of a world in memory, where a test scripts failures.
    MemoryFiles& memory() { return backend.memory(); }
    void put_file(const std::string& name, const std::string& bytes);
    std::string file(const std::string& name) const;  // "" when missing
    bool has_file(const std::string& name) const;
    // The names in the game folder, sorted.
    std::vector<std::string> names();
    // Puts a delivered file from data/ into the game folder.
    void put_data_file(const std::string& name);

    // Text of row r from column c, n characters (to the end when n < 0).
    std::string text(int row, int col, int n = -1) const;

private:
    static std::string make_dir();
    bool on_disk_ = false;
    Micros last_key_;
};

}  // namespace tp
