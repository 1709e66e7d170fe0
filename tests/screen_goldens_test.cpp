// The screens of a whole game as goldens: a saved game with one word left, resumed,
// paused, saved, finished, the name entered, the table, the farewell; and the title's
// exit question on a first visit. The browser test (tests/e2e/web_test.py) plays the same game from
// the same files and compares each of these screens with the same goldens.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console/exit.h"
#include "console/keys.h"
#include "console/screen.h"
#include "game/main_loop.h"
#include "test_world/screen_assert.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

const char* const kWords[18] = {
    "CASA",       "MARE",       "PORTA",       "LIBRO",       "STRADA",       "CAMINO",
    "LAMPADA",    "FONTANA",    "GIORNALE",    "QUADERNO",    "PAESAGGIO",    "TARTARUGA",
    "CIOCCOLATO", "MEZZANOTTE", "PORTAFOGLIO", "PASSEGGIATA", "GIOCATTOLAIO", "BIGLIETTERIA"};

// salva.dt with 17 words found and the last one on grid row 1 from column 2, sound
// off, 9 minutes left: the end-to-end tests' saved game (tests/e2e/e2e.py).
std::string saved_game_one_word_left() {
    std::string out;
    for (int k = 0; k < 18; ++k) {
        out += "\"" + std::string(kWords[k]) + "\"," + (k == 17 ? "0" : "1") + "\r\n";
    }
    std::string grid[19][17];
    int marks[19][17] = {};
    for (auto& row : grid) {
        for (auto& cell : row) cell = "Z";
    }
    const std::string last = kWords[17];
    for (size_t c = 0; c < last.size(); ++c) grid[0][1 + c] = last.substr(c, 1);
    for (int k = 0; k < 17; ++k) {
        const std::string w = kWords[k];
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
    out += "17,9,17,1\r\n";
    for (int k = 0; k < 17; ++k) out += "\"" + std::string(kWords[k]) + "\"\r\n";
    return out;
}

// The first screen, from some moment on, that satisfies a test: each capture waits for
// the one before it.
struct Capture {
    Capture(const char* name, std::function<bool(const Screen&)> test)
        : golden(name), wanted(std::move(test)) {}
    const char* golden;
    std::function<bool(const Screen&)> wanted;
    Screen screen;
    bool seen = false;
};

bool shows(const Screen& sc, int row, int col, const std::string& text) {
    return sc.row_text(row).substr(static_cast<size_t>(col - 1), text.size()) == text;
}

// A run of the whole program on the delivered files and `files`, keys as a player
// gives them; `status` is the exit status it must end with.
void run_with_captures(const std::map<std::string, std::string>& files,
                       const std::vector<std::pair<std::string, Micros>>& keys,
                       std::vector<Capture>& captures, int status = 0) {
    TestWorld w;
    for (const char* name : delivered_files()) w.put_data_file(name);
    for (const auto& [name, bytes] : files) w.put_file(name, bytes);
    size_t next = 0;
    w.backend.on_present = [&](const Screen& sc, Micros /*at*/) {
        if (next < captures.size() && captures[next].wanted(sc)) {
            captures[next].screen = sc;
            captures[next].seen = true;
            ++next;
        }
    };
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
    // The last screen is never presented: the program ends on it (Backend::end).
    if (next < captures.size() && captures[next].wanted(w.con.screen())) {
        captures[next].screen = w.con.screen();
        captures[next].seen = true;
    }
    for (const Capture& c : captures) {
        ASSERT_TRUE(c.seen) << "never shown: " << c.golden;
        ExpectScreen(c.screen, c.golden);
    }
}

TEST(ScreenGoldens, AResumedGameToTheFarewell) {
    std::vector<std::pair<std::string, Micros>> keys = {
        {"x", 1_s},                               // the intro
        {"p", 1_s},                               // the title: resume the saved game
        {key::space, 1_s},                        // the settings
        {"p", 10_s},                              // the pause
        {"x", 2_s},                               // on again (P also moved the cursor down)
        {"S", 2_s},                               // the save
        {key::up, 3_s},    {key::right, 200_ms},  // onto the last word, first grid row
    };
    for (int k = 0; k < 12; ++k) keys.emplace_back(key::enter, 100_ms);
    keys.emplace_back(key::space, 100_ms);  // the last word: the list completed
    keys.emplace_back("n", 15_s);           // play again? no
    for (const char* k : {"A", "n", "n", "e"}) keys.emplace_back(k, 1_s);
    keys.emplace_back(key::enter, 1_s);  // the name
    keys.emplace_back("x", 2_s);         // the table closed: the farewell
    std::vector<Capture> captures = {
        {"play_resumed",
         [](const Screen& sc) {
             return shows(sc, 2, 50, "T R A M A P A R O L E") &&
                    shows(sc, 5, 63, "             ") && sc.cursor_visible();
         }},
        {"pause", [](const Screen& sc) { return shows(sc, 5, 63, "  P A U S A  "); }},
        {"save_message",
         [](const Screen& sc) {
             return sc.row_text(5).find("Partita Salvata!") != std::string::npos;
         }},
        {"found_word", [](const Screen& sc) { return shows(sc, 5, 62, "Lista completata"); }},
        {"name_entry",
         [](const Screen& sc) { return shows(sc, 18, 30, "Inserisci il tuo nome:"); }},
        {"top_ten", [](const Screen& sc) { return shows(sc, 5, 17, " 1\xF8 Anne"); }},
        {"farewell",
         [](const Screen& sc) { return shows(sc, 2, 27, "T R A M A P A R O L E !!!!"); }},
    };
    run_with_captures({{"salva.dt", saved_game_one_word_left()}, {"contr.dt", "1\r\n"}}, keys,
                      captures);
}

TEST(ScreenGoldens, TheTitlesExitQuestion) {
    std::vector<std::pair<std::string, Micros>> keys = {{"x", 1_s}, {key::esc, 1_s}, {"s", 1_s}};
    std::vector<Capture> captures = {
        {"exit_question", [](const Screen& sc) { return shows(sc, 9, 8, "Esci al DOS (S/N)?"); }},
    };
    run_with_captures({}, keys, captures);
}

}  // namespace
}  // namespace tp
