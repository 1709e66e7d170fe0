// The key decoder on any byte stream, cut into reads at any times: it emits only
// key codes the game knows, mouse events that read back whole, and a lone Esc
// never waits past its delay.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/keyqueue.h"
#include "console/keys.h"
#include "terminal/keydecode.h"

namespace {

// The scan codes a PC keyboard gives after character 0.
bool known_scan(unsigned char c) {
    if (c == 3 || c == 15 || (c >= 16 && c <= 25) || (c >= 30 && c <= 38) || (c >= 44 && c <= 50)) {
        return true;  // Ctrl+Space, Shift+Tab, Alt+letters
    }
    if (c >= 59 && c <= 68) return true;    // F1-F10
    if (c >= 71 && c <= 83) return true;    // the cursor block and keypad 5
    if (c >= 84 && c <= 113) return true;   // Shift, Ctrl, Alt + F1-F10
    if (c >= 115 && c <= 119) return true;  // Ctrl + arrows, End, PgDn, Home
    if (c >= 120 && c <= 129) return true;  // Alt + digits
    if (c >= 132 && c <= 141) return true;  // Ctrl+PgUp, F11, F12 forms, Ctrl+Up
    if (c == 143 || c == 145 || c == 146 || c == 147 || c == 148) return true;
    if (c >= 151 && c <= 163) return true;  // Alt + the cursor block
    return c == 165 || c == tp::key::kMouseScan;
}

void check_keys(const std::string& out) {
    for (size_t i = 0; i < out.size(); ++i) {
        auto c = static_cast<unsigned char>(out[i]);
        if (c == 127) abort();  // DEL reaches the game as Backspace
        if (c != 0) continue;
        if (i + 1 >= out.size() || !known_scan(static_cast<unsigned char>(out[i + 1]))) abort();
        if (static_cast<unsigned char>(out[i + 1]) != tp::key::kMouseScan) {
            ++i;
            continue;
        }
        // A mouse event: whole, and read back as it was written. Flags, row and
        // column (two bytes each), the number of drag cells, two places each.
        if (i + 8 > out.size()) abort();
        size_t n = static_cast<unsigned char>(out[i + 7]);
        size_t len = 8 + 4 * n;
        if (n > tp::kMaxDragCells || i + len > out.size()) abort();
        std::string one = out.substr(i, len);
        std::vector<tp::QueuedKey> k = tp::split_keys(one);
        if (k.size() != 1 || !k[0].is_mouse || tp::mouse_code(k[0].mouse) != one) abort();
        i += len - 1;
    }
}

}  // namespace

// Each input byte below 0x10 that follows a 0xFF byte is a read boundary and a pause of
// that many times 10 ms (0x0F: a second); everything else is terminal input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    using tp::operator""_ms;
    tp::KeyDecoder d;
    const tp::Micros delay = d.esc_delay();
    std::string out, chunk;
    tp::Micros now;
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] == 0xFF && i + 1 < size && bytes[i + 1] < 0x10) {
            d.feed(chunk, now, out);
            chunk.clear();
            now += bytes[i + 1] == 0x0F ? 1000_ms : bytes[i + 1] * 10_ms;
            ++i;
            d.tick(now, out);
            continue;
        }
        chunk += static_cast<char>(bytes[i]);
    }
    d.feed(chunk, now, out);
    tp::Micros deadline = d.deadline();
    if (deadline != tp::Micros::never() && deadline > now + delay) abort();
    d.tick(now + delay, out);
    if (d.deadline() != tp::Micros::never()) abort();
    check_keys(out);
    return 0;
}
