// The music parser on any tune: it ends, stays in bounds, keeps the music state in
// range and gives only sound steps that can be played.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/music.h"

namespace {

void check_state(const tp::MusicState& m) {
    if (m.octave < 0 || m.octave > 6) abort();
    if (m.length < 1 || m.length > 64) abort();
    if (m.tempo < 32 || m.tempo > 255) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::string data(reinterpret_cast<const char*>(bytes), size);
    // Two tunes in a row: the second starts from the state the first left.
    size_t cut = data.find('\n');
    std::string first = data.substr(0, cut);
    std::string second = cut == std::string::npos ? "" : data.substr(cut + 1);
    tp::MusicState state;
    for (const std::string& tune : {first, second}) {
        auto steps = tp::parse_tune(tune, state);
        check_state(state);
        for (const tp::ToneStep& st : steps) {
            if (st.freq < 0 || st.freq > 32767) abort();
            if (st.length < tp::Micros()) abort();
        }
    }
    return 0;
}
