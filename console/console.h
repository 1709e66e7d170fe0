#pragma once
// The one seam between the game and the machine.

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/items.h"
#include "console/keyqueue.h"
#include "console/micros.h"
#include "console/music.h"
#include "console/screen.h"

namespace tp {

// A tone or tune as the game sounded it (kept where the backend keeps_sounds(): the
// test world, whose tests read them).
struct SoundEvent {
    bool is_tune = false;
    int freq = 0;      // tone
    Micros length;     // tone
    std::string tune;  // tune
    Micros at;         // monotonic time when it started
};

// What the player is told while another game holds a lock (Console::lock_file): from
// `after` on, `say` shows it; `clear` takes it away when the wait ends. With `say`, the
// keys typed meanwhile are dropped, and Esc after the notice gives the wait up.
struct LockWait {
    Micros after = 1_s;
    std::function<void()> say;
    std::function<void()> clear;
    // Not 0: the wait ends by itself after this long, as if the player gave it up.
    Micros give_up = 0_us;
};

class Console {
public:
    explicit Console(Backend& backend, std::string folder = ".");
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Screen.
    void locate(int row, int col);
    void locate(int row, int col, bool show);
    void show_cursor(bool show);
    void color(int fg, int bg);
    void color_fg(int fg);
    void color_bg(int bg);
    void print(const std::string& text);            // write, no line end
    void print_line(const std::string& text = "");  // write and end the line
    void tab(int col);
    void skip(int n);
    void cls();
    const Screen& screen() const { return screen_; }

    // Keyboard.
    std::string inkey();  // "" or one character or character 0 + scan code
    // Sleeps until a key comes and takes it whole, as inkey() gives it. With `answers`
    // (lower-case letters) only a typed one of them counts, in either case, and comes
    // back in lower case; any other key, extended or mouse, is taken and passed over.
    std::string wait_whole_key(std::string_view answers = {});
    bool key_waiting();
    // The details of the mouse event last read as key::mouse.
    const MouseEvent& mouse() const { return mouse_; }
    // Keys lost: typed while a tone or a tune held the game and 15 were waiting.
    long keys_lost() const { return keys_.lost(); }
    // Pacing: the monotonic clock, and a sleep until `until` that a key cuts short.
    // Returns true when a key is waiting.
    Micros now();
    bool wait_until(Micros until);
    // The player cannot see the screen now (the window is too small to show it).
    bool hidden();

    // Sound: both block until sounded. A tone's length is given with ticks(). Keys
    // typed meanwhile wait as in the PC's buffer: 15 at most, the rest are lost.
    void tone(int freq, Micros length);
    void play(const std::string& tune);
    const std::vector<SoundEvent>& sounds() const { return sounds_; }
    void clear_sounds() { sounds_.clear(); }
    const MusicState& music() const { return music_; }

    // What the screen means: what the game waits for and what it says (the backend's
    // prompt and announce). A prompt equal to the last one is not sent again.
    void prompt(const Prompt& p);
    const Prompt& prompt() const { return prompt_; }
    void say(const std::string& sentence);

    // Clock and random numbers.
    double timer();             // seconds since midnight, tick resolution
    std::string time_of_day();  // "hh:mm:ss"
    Micros day_time();          // the time since midnight, to the microsecond
    void randomize(double seed);
    double rnd();  // 0 <= r < 1

    // Text files in the game folder, always file 1.
    // True when a file of that name is there, false when nothing is; anything else in
    // its place (a directory, a FIFO, a device) stops with the file error.
    bool file_exists(const std::string& name);
    void open_input(const std::string& name);
    // The bytes of a file as open_input would read them, without stopping: 0, or what
    // was wrong (ENOENT where there is none, EFBIG for one too long, EINVAL for a name
    // or a thing in its place that is no file of ours).
    int read_bytes(const std::string& name, std::string& data);
    std::string input_text();
    int16_t input_int();
    void open_output(const std::string& name);
    void write_record(std::initializer_list<Item> items);
    void write_record(const std::vector<Item>& items);
    void close_file();  // an output file replaces the old one only here, atomically
    // Keeps the other games of this folder (another terminal, another tab) off `name`
    // until unlock_file(): a file that several games add to is read, changed and written
    // under it as one step. While another game holds it, this one waits; false when the
    // player gave the wait up (Esc). A file error lets it go before its wait for a key.
    bool lock_file(const std::string& name, const LockWait& wait = {});
    void unlock_file();
    std::string path(const std::string& name) const;
    // Removes the temporary twins that a write cut short by a kill left beside
    // these files (the files themselves are always whole); nothing else. Each file's
    // only under the folder's lock, never waited for, and only those of games no longer
    // running: another game's write under way keeps its twin.
    void discard_unfinished_writes(const std::vector<std::string>& names);

    // Stops the program: the message naming the file, the wait for a key, exit status 1.
    [[noreturn]] void file_error(const std::string& message, const std::string& name);
    // Same stop with a message of the game's own.
    [[noreturn]] void fatal(const std::string& message);

private:
    // Stops on an item of the open file that could not be read, saying why.
    [[noreturn]] void read_failed();
    void present();
    void collect();
    void collect_after_sound();
    void wait_for_keys(Micros until);
    void note_mouse(const QueuedKey& k);

    Backend& backend_;
    std::string folder_;
    Screen screen_;
    std::deque<char> arrived_;  // codes from the backend, not yet queued
    KeyQueue keys_;
    MouseEvent mouse_;
    std::vector<SoundEvent> sounds_;
    MusicState music_;
    Prompt prompt_;
    uint64_t rng_[2] = {0x9e3779b97f4a7c15ULL, 0x1234567ULL};

    struct OpenFile;
    std::unique_ptr<OpenFile> file_;
    bool locked_ = false;  // lock_file() holds lock_
    int lock_ = -1;
};

// Whether a folder entry is the temporary twin that a write of `name` makes beside it.
bool is_twin(const std::string& entry, const std::string& name);
// The game that made such a twin (Files::maker()), empty where its files did not say;
// nothing when `entry` is no twin of `name`.
std::optional<std::string> twin_maker(const std::string& entry, const std::string& name);

// Text written at a screen place, in the colours set, or with the foreground fg.
void at(Console& con, int row, int col, const std::string& text);
void at(Console& con, int row, int col, int fg, const std::string& text);

}  // namespace tp
