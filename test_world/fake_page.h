#pragma once
// A page in C++ for the native tests of web/: what web/library.h imports, kept in
// memory. A test fills the input and the storage, runs the backend, and reads the
// frames, tones and files the game gave the page.

#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace tp {

struct FakePage {
    double now_ms = 0;
    std::string input;                          // pointer records, as page.js queues them
    std::map<std::string, std::string> stored;  // the browser's storage
    bool full = false;                          // every store fails
    struct Tone {
        int freq;
        double start_ms, length_ms;
    };
    std::vector<Tone> tones;
    std::vector<uint8_t> frame;  // the last frame
    int frames = 0;
    int status = -1;               // web_finish's, -1 before
    std::set<std::string> locked;  // the locks held, by any tab
    bool no_locks = false;         // a browser without the Web Locks API
    std::string message;
    std::string prompt;             // the last prompt, as JSON
    std::vector<std::string> said;  // every sentence, in UTF-8
};

// The page the imports use; fresh for each test.
FakePage& fake_page();
void reset_fake_page();

// A wait without a deadline and without input would never end here.
struct WaitsForEver : std::runtime_error {
    WaitsForEver() : std::runtime_error("the game waits for ever") {}
};

}  // namespace tp
