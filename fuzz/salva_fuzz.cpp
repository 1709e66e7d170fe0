// The saved-game load on any salva.dt: it either stops the program with a message
// (ProgramExit) or loads a game that the play screen can show and that saves back
// to the same state.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/exit.h"
#include "state/stato.h"
#include "store/salva.h"
#include "test_world/test_world.h"

namespace {

// Without the cast, codes from 128 up would be negative where char is signed and fail the test.
bool one_char(const std::string& t) { return t.size() == 1 && static_cast<uint8_t>(t[0]) >= 32; }

void check_game(const tp::Stato& s) {
    for (int u = 1; u <= 18; ++u) {
        // Lengths go in pairs: units 1 and 2 need 4 characters, 17 and 18 need 12.
        if (s.PAR2[u].size() != static_cast<size_t>(u + 1) / 2 + 3) abort();
        if (s.UNC[u] < 0 || s.UNC[u] > 1) abort();
    }
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) {
            if (!one_char(s.RI[r][c]) || s.LL[r][c] != 0) abort();
            if (s.CUL[r][c] < 0 || s.CUL[r][c] > 2) abort();
        }
    }
    if (s.PANU < 0 || s.PANU > 18 || s.NNN < 0 || s.NNN > 18) abort();
    if (s.MIN < 0 || s.SOU < 0 || s.SOU > 1) abort();
    // Only the first NNN entries are checked; 12 is also the longest length PAR2 may have.
    for (int k = 1; k <= s.NNN; ++k) {
        if (s.PARMEM[k].size() > 12) abort();
    }
}

bool same_game(const tp::Stato& a, const tp::Stato& b) {
    for (int u = 1; u <= 18; ++u) {
        if (a.PAR2[u] != b.PAR2[u] || a.UNC[u] != b.UNC[u]) return false;
    }
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) {
            if (a.RI[r][c] != b.RI[r][c] || a.LL[r][c] != b.LL[r][c]) return false;
            // The one difference allowed, and only in this direction: a 1 in the first game may
            // return as 0, while a 2 must stay 2. The arguments are therefore not interchangeable.
            if (a.CUL[r][c] != b.CUL[r][c] && !(a.CUL[r][c] == 1 && b.CUL[r][c] == 0)) {
                return false;
            }
        }
    }
    if (a.PANU != b.PANU || a.MIN != b.MIN || a.NNN != b.NNN || a.SOU != b.SOU) return false;
    // The counts were found equal above, so one bound serves both games.
    for (int k = 1; k <= a.NNN; ++k) {
        if (a.PARMEM[k] != b.PARMEM[k]) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    tp::TestWorld w;
    w.put_file("salva.dt", std::string(reinterpret_cast<const char*>(bytes), size));
    w.keys(" ");  // the key that ends a stop message
    tp::Stato s;
    try {
        tp::LEGREGFILE(s, w.con, 1, "salva.dt");
    } catch (const tp::ProgramExit& e) {
        // A refused file must end with status 1 and a message naming it; any other exception type
        // escapes and fails the run.
        if (e.status != 1 || e.message.find("salva.dt") == std::string::npos) abort();
        return 0;
    }
    check_game(s);
    tp::LEGREGFILE(s, w.con, 2, "salva.dt");
    tp::Stato t;
    // Loads into a fresh state, so nothing left in the first can hide a value missing from the
    // file. This is outside the try, so a ProgramExit here also fails the run.
    tp::LEGREGFILE(t, w.con, 1, "salva.dt");
    if (!same_game(s, t)) abort();
    return 0;
}
