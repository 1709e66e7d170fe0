#pragma once
// What a console needs from the machine: the one interface a backend implements.
// The worlds behind it: the terminal (terminal/real_backend), the test world
// (test_world/test_world), the browser (web/). Game code never sees which one it runs
// on; a new backend needs this header and nothing else of the game.
//
// Every call comes from the game's one thread, in the order the game makes them. A
// backend may end the program from any of its calls (the player closed the terminal, a
// signal asked to leave) by throwing ProgramExit (console/exit.h); nothing else it
// throws is caught before main().

#include <algorithm>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "console/micros.h"

namespace tp {

class Screen;

// What the game folder's files need from the machine. Paths are the console's
// (folder/name, the folder "." for the current one); a call that can fail returns 0 or
// the errno value of its failure (ENOENT nothing there, EACCES or EPERM not allowed,
// EISDIR or EINVAL not a regular file, ENOSPC or EIO on a write, EFBIG too long), and
// the console turns any of them into the game's file message. No call blocks: a FIFO
// or a device is an error, not a wait. Writes reach `path` only through create, write,
// sync, close and rename, so that a crash at any moment leaves the old file or the new
// one whole; a world without folders or links (memory, a browser's storage) keeps the
// same promise its own way.
class Files {
public:
    virtual ~Files() = default;
    struct Info {
        bool regular = false;  // a regular file, not a directory, FIFO or device
        unsigned mode = 0;     // permission bits
        // The player may change it: a write bit is set (also for root, whom the
        // system lets write anything) and the system allows it.
        bool writable = true;
        long owner = -1;  // user and group ids; -1 where the files have none
        long group = -1;
    };
    // What is at `path`, through its symbolic links.
    virtual int info(const std::string& path, Info& info) = 0;
    // The text of the symbolic link `path`; EINVAL when there is none (nothing there, no
    // link, or out of reach).
    virtual int read_link(const std::string& path, std::string& link) = 0;
    // The bytes of the regular file `path`, without waiting on a FIFO or device in its
    // place (an error instead); EFBIG when it holds more than `max` of them.
    virtual int read(const std::string& path, std::size_t max, std::string& data) = 0;
    // Up to `max` bytes of the regular file `path` from byte `offset` on, fewer only
    // where the file ends, so that a reader takes only as much as it uses. A reader
    // that goes on with a later part must not mind a file replaced meanwhile: the
    // files that other games change are read under lock(). This one reads the whole
    // file: a world whose files are all in memory needs no other.
    virtual int read_part(const std::string& path, std::size_t offset, std::size_t max,
                          std::string& data) {
        std::string whole;
        const int err = read(path, static_cast<std::size_t>(-1), whole);
        data.clear();
        if (!err && offset < whole.size()) data.assign(whole, offset, max);
        return err;
    }
    // A new file named after `path`, its run of X's before the last `suffix` characters
    // made unique (mkstemps: created exclusively, never through a link), with the mode
    // of `like` and, where `like` has them, its group (EPERM when it cannot be given)
    // and its owner where the player may give one (root); `handle` is the open file.
    virtual int create(std::string& path, std::size_t suffix, const Info& like, int& handle) = 0;
    virtual int write(int handle, const std::string& bytes) = 0;  // all of them
    virtual int sync(int handle) = 0;                             // to the disk
    virtual int close(int handle) = 0;
    // Puts `from` in the place of `to` in one step; a symbolic link at `to` is
    // replaced, never followed.
    virtual int rename(const std::string& from, const std::string& to) = 0;
    virtual void remove(const std::string& path) = 0;
    // Makes the folder's own changes (a rename) durable.
    virtual void sync_folder(const std::string& dir) = 0;
    // The names in a folder, . and .. left out.
    virtual std::vector<std::string> entries(const std::string& dir) = 0;
    // The permission bits a new file gets (what the umask leaves of read and write).
    virtual unsigned new_file_mode() = 0;
    // The lock of the file `path` among the games that play in its folder (two
    // terminals, two tabs), so that a file several games add to is read, changed and
    // written as one step; `handle` is the lock held. Never waits: 0 when taken,
    // EWOULDBLOCK while another game holds it (the console waits and asks again), any
    // other errno where the machine gives no lock (the console goes on without one). A
    // lock ends with the game that holds it, however the game ends. A world where one
    // game alone keeps the folder has nobody to exclude: the default.
    virtual int lock(const std::string& /*path*/, int& handle) {
        handle = -1;
        return 0;
    }
    // Lets the other games take it.
    virtual void unlock(int /*handle*/) {}
    // This game among the others that may write in the folder, as the name of a
    // temporary twin carries it (letters, digits and . - _ @): its process and host.
    // Empty where twins need no owner (no other game can see them).
    virtual std::string maker() { return ""; }
    // Whether the game `maker` named may still be writing: false only when it is
    // surely gone (its process ended on this host); a game of another host counts as
    // running.
    virtual bool running(const std::string& /*maker*/) { return false; }
};

// Tones join into a tune: a tone asked for no later than this after the last one's end
// starts at that end, so a tune takes exactly the sum of its notes however late the
// game's thread wakes between them; after a longer gap it starts when asked. Thirty
// milliseconds is more than a browser's timer or a busy machine is late by, and less
// than the shortest silence the game means (a tick of the PC's clock, 55 ms), which
// therefore stays a silence. Both editions' sound clocks use it.
inline constexpr Micros kToneJoin = 30_ms;

// When a tone asked for at `now` starts, the last one having ended at `last_end`
// (none yet: `first` is true).
inline Micros tone_start(Micros now, Micros last_end, bool first) {
    return !first && now <= last_end + kToneJoin ? last_end : now;
}

// What the screen means, beside what it draws: what the game waits for now, stated by
// the routine that waits. Texts are the game's (code page 437). A backend that shows
// only cells ignores it; the page builds its touch keys, its text field and its screen
// reader from it, never from cells, colours or positions.
struct PromptKey {
    std::string label;  // the key's name for a player who has no keyboard
    std::string code;   // the key code it gives, as collect_keys() writes it
    bool operator==(const PromptKey&) const = default;
};
// Cells of a row, from `col`, `length` of them.
struct Span {
    int row = 0;
    int col = 0;
    int length = 0;
    bool operator==(const Span&) const = default;
};
// A block of cells a finger aims at: `rows` rows from `row`, on each `cols` cells from
// `col`, `col_step` columns apart.
struct Targets {
    int row = 0;
    int col = 0;
    int rows = 0;
    int cols = 0;
    int col_step = 1;
    bool operator==(const Targets&) const = default;
};
struct Prompt {
    enum class Kind {
        none,      // nothing to answer: the game is busy or over
        any_key,   // any key goes on
        keys,      // one of `keys`, each doing what its label says
        question,  // yes or no to `text`
        menu,      // `items`, `chosen` the one marked; the arrows move, `keys` act
        text,      // a text field: `text` its label, `value` typed so far, `length` the most
        play,      // the grid: `text` what the cursor is on
    };
    Kind kind = Kind::none;
    std::string text;
    std::vector<std::string> items;
    int chosen = 0;
    int length = 0;
    std::string value;
    std::vector<PromptKey> keys;  // the keys it takes, in the order to show them
    // Cells that move by themselves meanwhile, decoration a reader leaves out.
    std::vector<Span> moving;
    // The cells a touch takes: one near them (in a gap, a cell beside them) takes the
    // nearest of them, as a finger means it. None: a touch takes the cell under it.
    Targets touch;
    bool operator==(const Prompt&) const = default;
};

// The machine under the console: a clock, a screen to show, keys to read, a speaker.
// Time is the backend's own monotonic clock (now()); every deadline passed in is on it.
class Backend {
public:
    virtual ~Backend() = default;
    // The monotonic clock: never goes back, counts on while the game waits or sounds.
    // Time the player was away (the game suspended, a tab hidden) may be left out.
    virtual Micros now() = 0;
    // The time of day: the time since local midnight, to the microsecond.
    virtual Micros wall_clock() = 0;
    // Appends the key codes that have arrived and not yet been collected, without
    // waiting: each key a byte, an extended key 0 and its scan code (console/keys.h), a
    // mouse event as mouse_code() writes it. The console applies the keyboard buffer's
    // bound; a backend drops only what the player cannot have meant (keys typed on a
    // hidden screen, mouse reports with the mouse off, a flood past thousands). Keys that
    // arrive during sound() are kept, in order, until the next collect_keys or wait.
    virtual void collect_keys(std::deque<char>& queue) = 0;
    // Collects as collect_keys does; when nothing was there, sleeps until the monotonic
    // time `until` (Micros::never(): no deadline), a key arrives (collected), or
    // hidden() changes; never earlier for nothing. It must not burn the processor while
    // it waits, and a lone Esc that may start a longer key settles within it.
    virtual void wait(Micros until, std::deque<char>& queue) = 0;
    // The screen as the player must see it now, called whenever the game polls, waits
    // or sounds; what the game drew in between reaches the player only here. A frame is the whole
    // 80x25 screen of that moment (cells, colours, blink, cursor). The backend shows the
    // latest one, sooner or later, but may skip frames that nobody could see and must
    // send nothing when nothing changed. A key's answer and the first frame of a new
    // screen (Screen::clears() moved) should go out at once.
    virtual void present(const Screen& screen) = 0;
    // Sounds freq Hz (37 to 32767; 0 = silence) for exactly `length` by the monotonic
    // clock, with sound or without (no device, sound off), and returns when it is over:
    // a tune's notes follow one another with no gap. The time is never taken from a
    // sound device, which may accept samples at once or block; opening or writing one
    // must never hold the game past the length. Keys read meanwhile keep their order.
    virtual void sound(int freq, Micros length) = 0;
    // The player cannot see the screen (the window is too small for it); wait() returns
    // when this changes.
    virtual bool hidden() { return false; }
    // The game folder's files.
    virtual Files& files() = 0;
    // The console keeps every tone and tune the game sounds (Console::sounds()) only for
    // a backend that says so: the test world's, whose tests read them. Elsewhere a run's
    // sounds would grow for as long as it plays, and nothing reads them.
    virtual bool keeps_sounds() const { return false; }
    // What the game waits for from now on (the last one stays until the next).
    virtual void prompt(const Prompt& /*prompt*/) {}
    // A short sentence the game says at one of its events (code page 437, plain words):
    // a screen opened, a question asked, an item chosen, a word found.
    virtual void announce(const std::string& /*sentence*/) {}
    // The game is over, with exit status `status` and `message` for the player (code
    // page 437; empty for none); `fault` says the game failed inside rather than ended
    // as it means to (a file error and "n" to "Giochi Ancora?" are no faults). The
    // last screen, `last`, stays where the player can see it (the terminal put back
    // with it, the page's canvas) and the message goes where the world shows such
    // things (standard error, the page's end box). Called once, by run_game
    // (game/main_loop.h), after the last call of any other kind. The test worlds and
    // the headless backend keep this default: nothing to put back.
    virtual void end(const Screen& /*last*/, int /*status*/, const std::string& /*message*/,
                     bool /*fault*/) {}
};

// No screen, no player: the files are read and written but nothing is shown, a wait
// for a key gets Enter at once and the clock moves only by the game's waits and
// tones. For what runs the game's screens to read its files: -s (the top ten printed)
// and the page's check of an uploaded file.
class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(Files& files) : files_(files) {}
    Micros now() override { return clock_; }
    Micros wall_clock() override { return Micros(); }
    void collect_keys(std::deque<char>& /*queue*/) override {}
    // Moves the clock to the deadline (a second on, for one that never comes) and
    // answers with Enter.
    void wait(Micros until, std::deque<char>& queue) override {
        clock_ = until == Micros::never() ? clock_ + 1_s : std::max(until, clock_);
        queue.push_back('\r');
    }
    void present(const Screen& /*screen*/) override {}
    void sound(int /*freq*/, Micros length) override { clock_ += length; }
    Files& files() override { return files_; }

private:
    Micros clock_;
    Files& files_;
};

}  // namespace tp
