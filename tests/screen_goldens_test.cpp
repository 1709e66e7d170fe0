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

#include "console/keys.h"
#include "console/screen.h"
#include "test_world/golden.h"
#include "test_world/screen_assert.h"
#include "test_world/test_world.h"
#include "tests/whole_run.h"

namespace tp {
namespace {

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
// gives them; `status` is the exit status it must end with. Each capture is seen.
void capture(const std::map<std::string, std::string>& files,
             const std::vector<std::pair<std::string, Micros>>& keys,
             std::vector<Capture>& captures, int status = 0) {
    TestWorld w;
    size_t next = 0;
    w.backend.on_present = [&](const Screen& sc, Micros /*at*/) {
        if (next < captures.size() && captures[next].wanted(sc)) {
            captures[next].screen = sc;
            captures[next].seen = true;
            ++next;
        }
    };
    run_whole_program(w, files, keys, status);
    // The last screen is never presented: the program ends on it (Backend::end).
    if (next < captures.size() && captures[next].wanted(w.con.screen())) {
        captures[next].screen = w.con.screen();
        captures[next].seen = true;
    }
    for (const Capture& c : captures) ASSERT_TRUE(c.seen) << "never shown: " << c.golden;
}

void run_with_captures(const std::map<std::string, std::string>& files,
                       const std::vector<std::pair<std::string, Micros>>& keys,
                       std::vector<Capture>& captures, int status = 0) {
    capture(files, keys, captures, status);
    for (const Capture& c : captures) ExpectScreen(c.screen, c.golden);
}

// The screen against the golden NAME and the mask beside it (test_world/golden.h), as
// the browser test compares the page's screens.
std::string masked_diff(const Screen& sc, const std::string& name) {
    const std::string base = std::string(TP_SOURCE_DIR) + "/tests/goldens/" + name;
    GoldenMask mask;
    const std::string why = parse_mask(read_golden(base + ".mask"), mask);
    if (!why.empty()) return name + ".mask: " + why;
    return golden_diff(GoldenCells{sc.cells(), sc.row(), sc.col(), sc.cursor_visible()},
                       read_golden(base + ".txt"), mask);
}

// The saved game of one word left, played to the farewell; `later` is added to the
// times of play (the pause, the save, the end).
std::vector<std::pair<std::string, Micros>> resumed_game_keys(Micros later) {
    std::vector<std::pair<std::string, Micros>> keys = {
        {"x", 1_s},                                 // the intro
        {"p", 1_s},                                 // the title: resume the saved game
        {key::space, 1_s},                          // the settings
        {"p", 10_s + later},                        // the pause
        {"x", 2_s},                                 // on again (P also moved the cursor down)
        {"S", 2_s + later},                         // the save
        {key::up, 3_s},      {key::right, 200_ms},  // onto the last word, first grid row
    };
    for (int k = 0; k < 12; ++k) keys.emplace_back(key::enter, 100_ms);
    keys.emplace_back(key::space, 100_ms);  // the last word: the list completed
    keys.emplace_back("n", 15_s);           // play again? no
    for (const char* k : {"A", "n", "n", "e"}) keys.emplace_back(k, 1_s);
    keys.emplace_back(key::enter, 1_s);  // the name
    keys.emplace_back("x", 2_s);         // the table closed: the farewell
    return keys;
}

std::vector<Capture> resumed_game_captures() {
    return {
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
}

const std::map<std::string, std::string> kOneWordLeft = {{"salva.dt", saved_game_one_word_left(1)},
                                                         {"contr.dt", "1\r\n"}};

TEST(ScreenGoldens, AResumedGameToTheFarewell) {
    std::vector<Capture> captures = resumed_game_captures();
    run_with_captures(kOneWordLeft, resumed_game_keys(Micros()), captures);
}

// Another world's clock (the page's) shows otherwise only what the goldens' masks say:
// the same game played at other times matches every golden under its mask, and not
// without it.
TEST(ScreenGoldens, TheMasksHoldWhatAnotherClockChanges) {
    std::vector<Capture> captures = resumed_game_captures();
    capture(kOneWordLeft, resumed_game_keys(3_s + 700_ms), captures);
    captures.emplace_back("exit_question",
                          [](const Screen& sc) { return shows(sc, 9, 8, "Esci al DOS (S/N)?"); });
    std::vector<Capture> question(captures.end() - 1, captures.end());
    captures.pop_back();
    capture({}, {{"x", 1_s}, {key::esc, 1_s + 700_ms}, {"s", 1_s}}, question);
    captures.push_back(question[0]);
    int moved = 0;
    for (const Capture& c : captures) {
        EXPECT_EQ(masked_diff(c.screen, c.golden), "") << c.golden;
        const std::string golden =
            read_golden(std::string(TP_SOURCE_DIR) + "/tests/goldens/" + c.golden + ".txt");
        if (!golden_diff(c.screen, golden).empty()) ++moved;
    }
    EXPECT_GE(moved, 3) << "the other times changed too few screens to test the masks";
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
