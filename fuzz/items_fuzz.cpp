// The item reader on any bytes: it ends, stays in bounds, and what it reads comes
// back unchanged through a quoted record line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/items.h"

namespace {

struct Read {
    bool is_text;
    std::string text;
    int16_t value;
};

// Reads the whole data, choosing text or integer items by the bits of `pattern`.
std::vector<Read> read_all(const std::string& data, uint32_t pattern) {
    tp::ItemReader reader(data);
    std::vector<Read> out;
    for (size_t i = 0;; ++i) {
        // Every item takes at least one byte, bar one empty item at the end.
        if (i > data.size() + 1) abort();
        bool as_text = (pattern >> (i % 32)) & 1;
        Read r{as_text, "", 0};
        bool ok = as_text ? reader.read_text(r.text) : reader.read_int(r.value);
        if (!ok) break;
        out.push_back(r);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 4) return 0;
    uint32_t pattern = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24;
    std::string data(reinterpret_cast<const char*>(bytes + 4), size - 4);
    std::vector<Read> items = read_all(data, pattern);

    // The game never writes a text holding a double quote.
    std::vector<tp::Item> line;
    std::vector<Read> kept;
    for (const Read& r : items) {
        if (r.is_text && r.text.find('"') != std::string::npos) continue;
        kept.push_back(r);
        if (r.is_text) {
            line.emplace_back(r.text);
        } else {
            line.emplace_back(int(r.value));
        }
    }
    if (kept.empty()) return 0;
    std::string written = tp::record_line(line);
    tp::ItemReader back(written);
    for (const Read& r : kept) {
        Read again{r.is_text, "", 0};
        bool ok = r.is_text ? back.read_text(again.text) : back.read_int(again.value);
        if (!ok || again.text != r.text || again.value != r.value) abort();
    }
    return 0;
}
