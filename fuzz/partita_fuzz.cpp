// A resumed game played with any keys on any salva.dt, contr.dt, colori.col, impo.dxl
// and records file: the game either stops with a message naming a file, or plays
// until the keys run out, leaving a state inside its bounds, and every saved game it
// writes loads again.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/exit.h"
#include "game/main_loop.h"
#include "play/gioco.h"
#include "screens/selez.h"
#include "state/search_types.h"
#include "state/stato.h"
#include "store/salva.h"
#include "test_world/test_world.h"

namespace {

// Parts of the input, in this order, between separators: the keys, salva.dt,
// contr.dt, colori.col, impo.dxl, the records file. A part left out is a missing file.
constexpr std::string_view kSeparator = "\n@@\n";
const char* const kFiles[] = {"salva.dt", "contr.dt", "colori.col", "impo.dxl"};

bool names_a_file(const std::string& message) {
    auto names = [&](const char* name) { return message.find(name) != std::string::npos; };
    return std::ranges::any_of(kFiles, names) ||
           std::ranges::any_of(tp::kFamilies,
                               [&](const tp::RecordsFamily& f) { return names(f.records); });
}

void check_state(const tp::Stato& s) {
    if (s.PANU < 0 || s.PANU > 18 || s.NNN < 0 || s.NNN > 18 || s.NNN != s.PANU) abort();
    int flagged = 0;
    for (int u = 1; u <= 18; ++u) {
        if (s.UNC[u] < 0 || s.UNC[u] > 1) abort();
        flagged += s.UNC[u];
    }
    if (flagged != s.PANU) abort();
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) {
            if (s.CUL[r][c] < 0 || s.CUL[r][c] > 2 || s.RI[r][c].size() != 1) abort();
        }
    }
    if (s.SOU < 0 || s.SOU > 1 || s.MIN < -1) abort();  // -1: the time ran out
}

}  // namespace

// Byte 0 chooses the search type (in menu order, which also picks the records file); the
// rest holds the parts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 1) return 0;
    const int tipo = tp::kSearchTypes[bytes[0] % tp::kTypeCount].TIPO2;
    std::string_view rest(reinterpret_cast<const char*>(bytes + 1), size - 1);
    std::string_view parts[6];
    int n = 0;
    while (n < 6) {
        size_t end = rest.find(kSeparator);
        parts[n++] = rest.substr(0, end);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + kSeparator.size());
    }

    tp::TestWorld w;
    using tp::operator""_s, tp::operator""_ms;
    w.backend.idle_limit = 2_s;
    for (int i = 1; i < n && i <= 4; ++i) w.put_file(kFiles[i - 1], std::string(parts[i]));
    const std::string records = tp::records_file(tipo);
    if (n == 6) w.put_file(records, std::string(parts[5]));
    // The keys come in bursts: byte 255 makes the keys after it arrive a second
    // later. A burst is queued whole, as keys typed while the game was busy.
    std::string_view keys = parts[0];
    tp::Micros at = 50_ms;
    while (!keys.empty()) {
        const size_t end = keys.find('\xff');
        w.backend.add_keys(at, std::string(keys.substr(0, end)));
        if (end == std::string_view::npos) break;
        keys.remove_prefix(end + 1);
        at += 1_s;
    }
    w.backend.add_keys(at + 1_s, " ");  // ends a stop message

    tp::Stato s;
    s.TIPO2 = static_cast<int16_t>(tipo);
    s.TPO = 10;
    const std::string loaded_save = w.file("salva.dt");
    bool loaded = false;
    try {
        tp::CONTROF(s, w.con, 1);
        tp::LEGREGFILE(s, w.con, 1, "salva.dt");
        loaded = true;
        check_state(s);
        s.NOMSELEZ = records;
        tp::GIOCO(s, w.con);
        if (tp::earns_top_ten(s)) tp::SELEZ(s, w.con, s.TEM, 0);
    } catch (const tp::ProgramExit& e) {
        if (e.status == 1 ? !names_a_file(e.message) : e.status != 0) abort();
    } catch (const tp::ScriptEnded&) {
    }
    // BusyLoop and anything else escape: a spinning game is a fault too.
    if (loaded) check_state(s);

    // A game that play saved loads again.
    const std::string saved = w.file("salva.dt");
    if (!saved.empty() && saved != loaded_save) {
        tp::TestWorld again;
        again.put_file("salva.dt", saved);
        again.keys(" ");
        tp::Stato t;
        try {
            tp::LEGREGFILE(t, again.con, 1, "salva.dt");
        } catch (const tp::ProgramExit&) {
            abort();
        }
    }
    return 0;
}
