#pragma once
// A small puzzle in the test world for the play tests: 18 words laid out in the
// grid, a records file, and key scripts that select a word cell by cell.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/text.h"
#include "play/partita.h"
#include "state/search_types.h"
#include "state/stato.h"
#include "test_world/test_world.h"

namespace tp::testing_play {

// The time of n passes of the play loop, to the microsecond (rounded down).
inline Micros passes(double n) {
    return Micros(static_cast<std::int64_t>(n * 1e6 / kPassesPerSecond));
}

// Entry k of the list: two words of each length 4 to 12. Entry 8 uses only
// letters of entry 7, so crediting by letters alone would take the wrong one.
inline const char* const kWords[19] = {"",
                                       "CASA",
                                       "ORSO",
                                       "PIANO",
                                       "MONTE",
                                       "STRADA",
                                       "GIORNO",
                                       "CAMMINO",
                                       "MANCINO",
                                       "TRAMONTO",
                                       "PAROLINE",
                                       "PRIMAVERA",
                                       "CARTOLINA",
                                       "BICICLETTA",
                                       "CIOCCOLATO",
                                       "VOCABOLARIO",
                                       "TEMPORALONE",
                                       "ASSICURATORE",
                                       "MERAVIGLIOSO"};

// Where a word stands: its first cell and the direction code of its letters.
struct Place {
    int row, col, code;
};

// Word k lies on row k + 1: odd entries left to right from column 2, even ones
// right to left ending at column 2. Two extra copies: CAMMINO down column 16 from
// row 2, ORSO up-right from (18, 14).
inline Place word_place(int k) {
    int n = static_cast<int>(std::string(kWords[k]).size());
    if (k % 2 == 1) return {k + 1, 2, 1};
    return {k + 1, 1 + n, 2};
}
inline const Place kCamminoCopy{2, 16, 4};
inline const Place kOrsoCopy{18, 14, 5};

inline void lay(Stato& s, const std::string& word, Place p) {
    for (size_t i = 0; i < word.size(); ++i) {
        int r = p.row + kStepRow[p.code] * static_cast<int>(i);
        int c = p.col + kStepCol[p.code] * static_cast<int>(i);
        s.RI[r][c] = std::string(1, word[i]);
    }
}

inline void make_puzzle(Stato& s) {
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) {
            s.RI[r][c] = "Z";
            s.CUL[r][c] = 0;
        }
    }
    for (int k = 1; k <= 18; ++k) {
        s.PAR2[k] = kWords[k];
        s.UNC[k] = 0;
        lay(s, kWords[k], word_place(k));
    }
    lay(s, "CAMMINO", kCamminoCopy);
    lay(s, "ORSO", kOrsoCopy);
}

inline std::string records(const std::string& first_name, const std::string& first_time,
                           const std::string& tenth_time = "9999") {
    std::string out = "\"" + first_name + "\",\"" + first_time + "\"\r\n";
    for (int i = 2; i <= 9; ++i) out += "\"--------------\",\"9999\"\r\n";
    out += R"("--------------",")" + tenth_time + "\"\r\n";
    return out;
}

inline std::string move_key(int code) {
    static const std::string* keys[9] = {nullptr,          &key::right,     &key::left,
                                         &key::up,         &key::down,      &key::ctrl_up,
                                         &key::ctrl_right, &key::ctrl_down, &key::ctrl_left};
    return *keys[code];
}

// Keys that take the cursor from (r, c) to the cell before p, step onto p in the
// word's direction, select n letters and (when asked) confirm. r and c follow.
inline std::string select_keys(int& r, int& c, Place p, int n, bool confirm = true) {
    std::string out;
    int pr = p.row - kStepRow[p.code];
    int pc = p.col - kStepCol[p.code];
    for (; r < pr; ++r) out += key::down;
    for (; r > pr; --r) out += key::up;
    for (; c < pc; ++c) out += key::right;
    for (; c > pc; --c) out += key::left;
    out += move_key(p.code);
    r = p.row;
    c = p.col;
    for (int i = 0; i < n; ++i) {
        out += key::enter;
        r += kStepRow[p.code];
        c += kStepCol[p.code];
    }
    if (r < 1) r = 1;
    if (r > 19) r = 19;
    if (c < 1) c = 1;
    if (c > 17) c = 17;
    if (confirm) out += key::space;
    return out;
}

// A game ready to play: settings, records file, the puzzle.
struct PlayWorld {
    TestWorld w;
    Stato s;
    Partita g{s, w.con};
    explicit PlayWorld(int16_t tipo = 1) {
        s.FO = 1;
        s.FR = 7;
        s.CR = 2;
        s.CC = 1;
        s.IM = 2;
        s.TPO = 10;
        s.TIPO2 = tipo;
        s.PERSO = 1;
        s.NOMSELEZ = records_file(tipo);
        w.put_file(s.NOMSELEZ, records("--------------", "9999"));
        make_puzzle(s);
    }
    // The play screen drawn and the clock started, as after the start sequence.
    void ready() {
        build_play_screen(g);
        start_sequence(g);
        w.con.clear_sounds();
    }
    // The play loop on its own: keys at offsets from the moment it starts.
    Micros t_loop;
    void start() {
        ready();
        t_loop = w.con.now();
    }
    // Offset from the loop start at which the clock has counted e whole seconds
    // (half a second into that second).
    Micros sec(int e) const { return g.inizio - g.fase + e * 1_s + 500_ms - t_loop; }
    void key_at(Micros offset, const std::string& k) { w.backend.add_keys(t_loop + offset, k); }
    // False when the loop was still waiting for keys at the end of the script.
    bool run() {
        try {
            play_loop(g);
            return true;
        } catch (const ScriptEnded&) {
            return false;
        }
    }
    std::string time_shown() const { return w.text(5, 49, 5); }
    int tones(int freq) const {
        int n = 0;
        for (const SoundEvent& e : w.con.sounds()) n += (!e.is_tune && e.freq == freq) ? 1 : 0;
        return n;
    }
    bool played(const std::string& tune) const {
        return std::ranges::any_of(
            w.con.sounds(), [&](const SoundEvent& e) { return e.is_tune && e.tune == tune; });
    }
    // Runs one pass of the loop per key, as the loop would.
    bool passes(const std::vector<std::string>& keys) {
        return std::ranges::all_of(keys, [this](const std::string& k) { return play_pass(g, k); });
    }
};

}  // namespace tp::testing_play
