// The key decoder on any byte stream, cut into reads at any times: it emits only
// key codes the game knows, and a lone Esc never waits past its delay.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/keydecode.h"

namespace {

bool known_scan(unsigned char c) {
    return c == 'H' || c == 'P' || c == 'K' || c == 'M' || c == 's' || c == 't' ||
           c == 0x8d || c == 0x91 || c == ';' || c == 'S';
}

void check_keys(const std::string& out) {
    for (size_t i = 0; i < out.size(); ++i) {
        auto c = static_cast<unsigned char>(out[i]);
        if (c == 0) {
            if (i + 1 >= out.size() || !known_scan(static_cast<unsigned char>(out[i + 1]))) {
                abort();
            }
            ++i;
        } else if (!(c == 13 || c == 27 || c == 8 || c == 19 || c == 3 ||
                     (c >= 32 && c < 127))) {
            abort();
        }
    }
}

}  // namespace

// Each input byte below 0x10 that follows a 0xFF byte is a read boundary and a pause of
// that many times 10 ms; everything else is terminal input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    tp::KeyDecoder d;
    std::string out, chunk;
    double ms = 0;
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] == 0xFF && i + 1 < size && bytes[i + 1] < 0x10) {
            d.feed(chunk, ms, out);
            chunk.clear();
            ms += 10.0 * bytes[++i];
            d.tick(ms, out);
            continue;
        }
        chunk += static_cast<char>(bytes[i]);
    }
    d.feed(chunk, ms, out);
    double deadline = d.deadline();
    if (deadline >= 0 && deadline > ms + tp::KeyDecoder::kEscDelayMs) abort();
    d.tick(ms + tp::KeyDecoder::kEscDelayMs, out);
    if (d.deadline() >= 0) abort();
    check_keys(out);
    return 0;
}
