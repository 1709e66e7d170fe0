/*
 * Backs the extern "C" web_ calls with one global page object, so what the game sends lands in
 * fields a test can read afterwards. The clock moves when web_sleep adds to it, and web_input
 * takes from the same queue that cuts a sleep short. What one test leaves stays for the next until
 * reset_fake_page().
 */
#include "test_world/fake_page.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

#include "web/library.h"
#include "web/page_input.h"

namespace tp {

namespace {
FakePage the_page;
}

FakePage& fake_page() { return the_page; }
// Assigns into the same object, so references got earlier from fake_page() stay valid.
void reset_fake_page() { the_page = FakePage{}; }

}  // namespace tp

using tp::fake_page;

extern "C" {
double web_now_ms() { return fake_page().now_ms; }
// Stays at ten hours, 36,000,000 ms, however far web_sleep moves now_ms.
double web_wall_ms() { return 10.0 * 3600 * 1000; }
int web_input(uint8_t* buf, int max) {
    // Whole records only, as the page hands them: the rest waits for the next look.
    std::string& in = fake_page().input;
    size_t n = 0;
    while (n < in.size()) {
        const size_t len = tp::record_length(in[n]);
        if (len == 0) throw std::logic_error("the page queues no such record");
        if (n + len > in.size()) throw std::logic_error("the page queues whole records only");
        // With max 10 and records of 6 and 6 bytes, the first goes out and the second stays
        // queued.
        if (n + len > static_cast<size_t>(max)) break;
        n += len;
    }
    std::copy(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n), buf);
    in.erase(0, n);
    return static_cast<int>(n);
}
void web_sleep(double ms, int keys) {
    // Waiting input ends the sleep at once and leaves the clock as it was.
    if (keys && !fake_page().input.empty()) return;
    if (ms < 0) throw tp::WaitsForEver();
    fake_page().now_ms += ms;
}
void web_frame(const uint8_t* cells, int size, double /*clears*/) {
    fake_page().frame.assign(cells, cells + size);
    ++fake_page().frames;
}
void web_tone(int freq, double start_ms, double length_ms) {
    fake_page().tones.push_back({freq, start_ms, length_ms});
}
int web_file_size(const char* name) {
    auto it = fake_page().stored.find(name);
    // -1 tells a missing file from an empty one, which gives 0.
    return it == fake_page().stored.end() ? -1 : static_cast<int>(it->second.size());
}
void web_file_read(const char* name, uint8_t* buf) {
    const std::string& b = fake_page().stored.at(name);
    std::copy(b.begin(), b.end(), buf);
}
int web_file_store(const char* name, const uint8_t* bytes, int size) {
    // Checked before the map is touched, so a refused store leaves the file's old bytes.
    if (fake_page().full) return 1;
    fake_page().stored[name] =
        std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    return 0;
}
void web_file_remove(const char* name) { fake_page().stored.erase(name); }
int web_file_names(char* buf, int max) {
    std::string s;
    for (const auto& [name, bytes] : fake_page().stored) s += name + "\n";
    const auto n = std::min(s.size(), static_cast<size_t>(max));
    std::copy(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n), buf);
    return static_cast<int>(n);
}
void web_finish(int status, const char* message) {
    fake_page().status = status;
    fake_page().message = message;
}
void web_prompt(const char* json) { fake_page().prompt = json; }
void web_say(const char* sentence) { fake_page().said.emplace_back(sentence); }
int web_lock(const char* name) {
    if (fake_page().no_locks) return 2;
    return fake_page().locked.insert(name).second ? 0 : 1;
}
void web_unlock(const char* name) { fake_page().locked.erase(name); }
}
