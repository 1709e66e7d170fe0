#pragma once
// The browser: the page draws the screen, keys and pointer events come from it as
// the game's key codes, tones go to Web Audio, the clock is performance.now(), and
// the game folder lives in the browser's storage. The waits yield to the browser.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/gesture.h"

namespace tp {

// The game folder in the browser's storage. A file is stored whole in one step, when
// its twin is renamed over it: a tab closed during a save leaves the old file or the
// new one. A file never stored reads as delivered with the page.
class WebFiles : public Files {
public:
    int info(const std::string& path, Info& info) override;
    int read_link(const std::string& path, std::string& link) override;
    int read(const std::string& path, std::size_t max, std::string& data) override;
    int create(std::string& path, std::size_t suffix, const Info& like, int& handle) override;
    int write(int handle, const std::string& bytes) override;
    int sync(int handle) override;
    int close(int handle) override;
    int rename(const std::string& from, const std::string& to) override;
    void remove(const std::string& path) override;
    void sync_folder(const std::string& dir) override;
    std::vector<std::string> entries(const std::string& dir) override;
    unsigned new_file_mode() override;
    // Among the tabs of this page, through the browser's lock manager.
    int lock(const std::string& path, int& handle) override;
    void unlock(int handle) override;

private:
    std::map<int, std::string> locks_;  // names locked, by handle
    struct Twin {
        std::string path;
        std::string bytes;
    };
    std::map<int, Twin> twins_;  // files being written, by handle
    int next_ = 1;
    long made_ = 0;  // twins made so far: each gets a name of its own
};

// A prompt as the page reads it: JSON in UTF-8, the kind by name, each key's code as
// its bytes.
std::string prompt_json(const Prompt& p);
// Code page 437 text in UTF-8.
std::string utf8_text(const std::string& cp437);

class WebBackend : public Backend {
public:
    // The page's keys go to the one backend alive (web_key).
    WebBackend();
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    Micros now() override;
    Micros wall_clock() override;
    void collect_keys(std::deque<char>& queue) override;
    void wait(Micros until, std::deque<char>& queue) override;
    void present(const Screen& screen) override;
    void sound(int freq, Micros length) override;
    Files& files() override { return files_; }

    // To the page: its touch keys, text field and screen reader are built from them.
    void prompt(const Prompt& p) override;
    void announce(const std::string& sentence) override;

    // The game is over: the last screen stays, the message goes under it, the page
    // offers a new game.
    void end(const Screen& last, int status, const std::string& message, bool fault) override;

    // A key the page took, in the game's codes: the queue has it at the next look.
    void typed(const std::string& codes) { typed_ += codes; }

private:
    // What the page sent since the last look: keys to the queue, pointer events
    // through the gesture.
    void take_input(std::deque<char>& queue);

    std::string typed_;  // keys typed since the last look

    Gesture gesture_;
    std::vector<uint8_t> frame_;  // the cells and cursor last sent to the page
    Micros sound_end_;            // when the last tone ends
    bool sounded_ = false;        // a tone was asked for
    WebFiles files_;
};

}  // namespace tp
