#pragma once
// What a console needs from the machine. Two worlds implement it: the terminal with
// ALSA (real_backend), and the fake one of the tests (test_world).

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "console/micros.h"

namespace tp {

class Screen;

// What the game folder's files need from the machine. Paths are the console's
// (folder/name); a call that can fail returns 0 or the errno value of its failure.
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
    // A new file named after `path`, its run of X's before the last `suffix` characters
    // made unique (mkstemps), with the mode of `like` and, where `like` has them, its
    // owner and group (EPERM when they cannot be given); `handle` is the open file.
    virtual int create(std::string& path, std::size_t suffix, const Info& like, int& handle) = 0;
    virtual int write(int handle, const std::string& bytes) = 0;  // all of them
    virtual int sync(int handle) = 0;                             // to the disk
    virtual int close(int handle) = 0;
    // Puts `from` in the place of `to` in one step.
    virtual int rename(const std::string& from, const std::string& to) = 0;
    virtual void remove(const std::string& path) = 0;
    // Makes the folder's own changes (a rename) durable.
    virtual void sync_folder(const std::string& dir) = 0;
    // The names in a folder, . and .. left out.
    virtual std::vector<std::string> entries(const std::string& dir) = 0;
    // The permission bits a new file gets (what the umask leaves of read and write).
    virtual unsigned new_file_mode() = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    // The monotonic clock.
    virtual Micros now() = 0;
    // The time of day: the time since local midnight.
    virtual Micros wall_clock() = 0;
    // Moves the key codes that have arrived into the queue, without waiting.
    virtual void collect_keys(std::deque<char>& queue) = 0;
    // Sleeps until the monotonic time `until` or until a key arrives (collected).
    virtual void wait(Micros until, std::deque<char>& queue) = 0;
    // Copies the screen out; called whenever the game polls, waits or sounds.
    virtual void present(const Screen& screen) = 0;
    // Sounds freq Hz (0 = silence) for exactly `length` and returns when it is over.
    virtual void sound(int freq, Micros length) = 0;
    // The player cannot see the screen (the window is too small for it); wait() returns
    // when this changes.
    virtual bool hidden() { return false; }
    // The game folder's files.
    virtual Files& files() = 0;
};

}  // namespace tp
