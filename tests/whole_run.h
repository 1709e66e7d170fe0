#pragma once
// What the whole-program tests share: the end-to-end tests' saved game of one word
// left (tests/e2e/e2e.py writes the same), and a run of the program from its start.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console/exit.h"
#include "game/main_loop.h"
#include "state/stato.h"
#include "test_world/test_world.h"

namespace tp {

inline constexpr const char* kSavedWords[18] = {
    "CASA",       "MARE",       "PORTA",       "LIBRO",       "STRADA",       "CAMINO",
    "LAMPADA",    "FONTANA",    "GIORNALE",    "QUADERNO",    "PAESAGGIO",    "TARTARUGA",
    "CIOCCOLATO", "MEZZANOTTE", "PORTAFOGLIO", "PASSEGGIATA", "GIOCATTOLAIO", "BIGLIETTERIA"};

// salva.dt with 17 words found and the last one on grid row 1 from column 2, 9 minutes
// left, the sound switch `SOU`; the found words fill the rows below from column 1.
inline std::string saved_game_one_word_left(int SOU) {
    std::string out;
    for (int k = 0; k < 18; ++k) {
        out += "\"" + std::string(kSavedWords[k]) + "\"," + (k == 17 ? "0" : "1") + "\r\n";
    }
    std::string grid[19][17];
    int marks[19][17] = {};
    for (auto& row : grid) {
        for (auto& cell : row) cell = "Z";
    }
    const std::string last = kSavedWords[17];
    for (size_t c = 0; c < last.size(); ++c) grid[0][1 + c] = last.substr(c, 1);
    for (int k = 0; k < 17; ++k) {
        const std::string w = kSavedWords[k];
        for (size_t c = 0; c < w.size(); ++c) {
            grid[1 + k][c] = w.substr(c, 1);
            marks[1 + k][c] = 2;
        }
    }
    for (int r = 0; r < 19; ++r) {
        for (int c = 0; c < 17; ++c) {
            out += "\"" + grid[r][c] + "\",0," + std::to_string(marks[r][c]) + "\r\n";
        }
    }
    out += "17,9,17," + std::to_string(SOU) + "\r\n";
    for (int k = 0; k < 17; ++k) out += "\"" + std::string(kSavedWords[k]) + "\"\r\n";
    return out;
}

// The whole program in `w` on the delivered files and `files`, keys as given (each
// after its delay), until it ends with exit status `status`.
inline void run_whole_program(TestWorld& w, const std::map<std::string, std::string>& files,
                              const std::vector<std::pair<std::string, Micros>>& keys,
                              int status = 0) {
    for (const char* name : delivered_files()) w.put_data_file(name);
    for (const auto& [name, bytes] : files) w.put_file(name, bytes);
    for (const auto& [k, delay] : keys) w.keys(k, delay);
    w.backend.idle_limit = 5_s;
    Stato s;
    try {
        main_loop(s, w.con);
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, status) << e.message;
    } catch (const ScriptEnded&) {
        ADD_FAILURE() << "the script ended before the program";
    }
}

}  // namespace tp
