// The intro and the settings screen on any colori.col and impo.dxl, with a few keys:
// they either stop with a message naming a file, or leave every setting inside its
// cycle and write files that read back to the same values.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/exit.h"
#include "console/items.h"
#include "console/keys.h"
#include "play/settings.h"
#include "screens/intro.h"
#include "state/stato.h"
#include "test_world/test_world.h"

namespace {

bool one_of(int v, std::initializer_list<int> values) {
    return std::ranges::find(values, v) != values.end();
}

void check_settings(const tp::Stato& s) {
    if (!one_of(s.IM, {1, 2}) || !one_of(s.FO, {0, 1, 4, 6}) || !one_of(s.FR, {0, 1, 7, 10, 11}) ||
        s.CR < 1 || s.CR > 4 || s.CC < 0 || s.CC > 4 || s.TPO < 5 || s.TPO > 30) {
        abort();
    }
}

}  // namespace

// Byte 0: how many keys, then one byte per key (Up, Down or Enter); byte n + 1: length
// of colori.col; then colori.col, then impo.dxl.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 2) return 0;
    size_t nkeys = bytes[0] % 24;
    if (size < nkeys + 2) return 0;
    tp::TestWorld w;
    w.keys(" ");  // ends the intro
    for (size_t i = 0; i < nkeys; ++i) {
        switch (bytes[1 + i] % 3) {
            case 0:
                w.keys(tp::key::up);
                break;
            case 1:
                w.keys(tp::key::down);
                break;
            default:
                w.keys("\r");
                break;
        }
    }
    w.keys(" ");  // leaves the screen, or ends a stop message
    size_t at = nkeys + 1;
    size_t colori = bytes[at++];
    if (colori > size - at) colori = size - at;
    w.put_file("colori.col", std::string(reinterpret_cast<const char*>(bytes + at), colori));
    at += colori;
    w.put_file("impo.dxl", std::string(reinterpret_cast<const char*>(bytes + at), size - at));

    tp::Stato s;
    try {
        tp::INTRO(s, w.con);
        tp::settings_screen(s, w.con);
    } catch (const tp::ProgramExit& e) {
        if (e.status != 1 || (e.message.find("colori.col") == std::string::npos &&
                              e.message.find("impo.dxl") == std::string::npos)) {
            abort();
        }
        return 0;
    }
    check_settings(s);
    tp::ItemReader impo(w.file("impo.dxl"));
    int16_t im = 0;
    if (!impo.read_int(im) || im != s.IM) abort();
    if (s.IM == 1) {
        tp::ItemReader col(w.file("colori.col"));
        int16_t v[5] = {};
        for (int16_t& x : v) {
            if (!col.read_int(x)) abort();
        }
        if (v[0] != s.FO || v[1] != s.FR || v[2] != s.CR || v[3] != s.CC || v[4] != s.TPO) {
            abort();
        }
    }
    return 0;
}
