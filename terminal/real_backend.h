#pragma once
// The real world: the terminal, the keyboard through the key decoder, the system
// clocks and ALSA tones.

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "console/backend.h"
#include "terminal/keydecode.h"
#include "terminal/sound_out.h"
#include "terminal/terminal.h"

struct pollfd;

namespace tp {

// The game folder's files on the disk, through the system's calls.
class DiskFiles : public Files {
public:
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
    void sync_folder(const std::string& dir) override;
    std::vector<std::string> entries(const std::string& dir) override;
    unsigned new_file_mode() override;
    int lock(const std::string& path, int& handle) override;
    void unlock(int handle) override;
    std::string maker() override;
    bool running(const std::string& maker) override;

    // Makes flock fail with `error` (ENOLCK: a folder that takes no flock), for the
    // tests of the lock file that stands in for it; 0 puts flock back.
    void refuse_flock(int error) { flock_error_ = error; }

private:
    int take_lock_file(const std::string& dir, int& handle);
    int flock_error_ = 0;
    std::map<int, std::string> lock_files_;  // lock files held, by handle
};

class RealBackend : public Backend {
public:
    // `mouse`: report the mouse where the terminal can.
    explicit RealBackend(bool mouse = true);
    ~RealBackend() override;
    RealBackend(const RealBackend&) = delete;
    RealBackend& operator=(const RealBackend&) = delete;

    // Terminal back as it was, sound device closed; the destructor does it too.
    void restore();
    // The same, leaving `last` (the game's final screen) in the terminal.
    void restore(const Screen& last, int status = 0);

    Micros now() override;
    Micros wall_clock() override;
    void collect_keys(std::deque<char>& queue) override;
    void wait(Micros until, std::deque<char>& queue) override;
    void present(const Screen& screen) override;
    void sound(int freq, Micros length) override;
    bool hidden() override;
    Files& files() override { return files_; }
    // The terminal put back with the last screen in it, the message on standard
    // error in the player's character set ("tramaparole: " before a fault's).
    void end(const Screen& last, int status, const std::string& message, bool fault) override;

private:
    // One sleep until `until` (or earlier for a key, a signal or a lone Esc to settle),
    // reading what arrived; never longer than a single poll.
    void sleep_once(Micros until);
    // Reads the terminal only when a poll says it has input.
    void read_input();
    // Takes what a poll of the terminal and the signal pipe found.
    void take_polled(const struct pollfd fds[2], int n);
    // Moves what the decoder gave into the bounded queue of keys typed.
    void queue_decoded();
    void take_keys(std::deque<char>& queue);
    // Sends the screen when a frame may go: at once for a key's answer, a new screen
    // or `now`; else when the game sleeps (not twice within half a frame), or on a
    // poll when it has not slept for a while. Returns when to come back (never:
    // nothing left to send).
    enum class Send { now, waiting, polling };
    Micros send_frame(Send how);

    Terminal terminal_;
    KeyDecoder decoder_;
    std::string decoded_;  // codes from the decoder
    KeyQueue typed_;       // keys read but not yet collected, all of them
    SoundOut sound_;
    bool sound_tried_ = false;
    SoundClock sound_clock_;
    Micros last_flush_ = Micros(-1);
    Micros last_sleep_;
    Micros input_checked_ = Micros(-1);  // when a poll or a read last left no input
    bool key_since_flush_ = false;
    long clears_ = 0;  // the screen's clears at the last frame
    DiskFiles files_;
};

}  // namespace tp
