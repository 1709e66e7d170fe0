// What the game says it waits for and what it says, screen by screen: a walk through
// every screen of the program, from the intro to the farewell, read as a player who
// cannot see the cells would have it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "console/exit.h"
#include "console/keys.h"
#include "console/text.h"
#include "state/search_types.h"
#include "test_world/test_world.h"
#include "tests/whole_run.h"

namespace tp {
namespace {

using Kind = Prompt::Kind;

struct Asked {
    Kind kind;
    // The start of the prompt's text, of a menu's chosen item, or a field's whole text; "*" any.
    std::string text;
};

// Whether `said` holds each of `expected` in order, each as the start of a sentence.
::testing::AssertionResult said_in_order(const std::vector<std::string>& said,
                                         const std::vector<std::string>& expected) {
    size_t at = 0;
    for (const std::string& e : expected) {
        while (at < said.size() && said[at].rfind(e, 0) != 0) ++at;
        if (at == said.size()) return ::testing::AssertionFailure() << "not said in order: " << e;
        ++at;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult asked_in_order(const std::vector<Prompt>& prompts,
                                          const std::vector<Asked>& expected) {
    size_t at = 0;
    for (const Asked& e : expected) {
        auto matches = [&](const Prompt& p) {
            if (p.kind != e.kind) return false;
            if (e.text == "*") return true;
            if (p.kind == Kind::menu)
                return p.items.at(static_cast<size_t>(p.chosen)).rfind(e.text, 0) == 0;
            if (p.kind == Kind::text) return p.value == e.text;
            return p.text.rfind(e.text, 0) == 0;
        };
        while (at < prompts.size() && !matches(prompts[at])) ++at;
        if (at == prompts.size()) {
            return ::testing::AssertionFailure()
                   << "not asked in order: kind " << static_cast<int>(e.kind) << " " << e.text;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

// Three single letters in a row, blank between: a text spaced out for the eye.
bool letter_spaced(const std::string& s) {
    int run = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool single = std::isalpha(static_cast<unsigned char>(s[i])) &&
                            (i == 0 || s[i - 1] == ' ') && (i + 1 == s.size() || s[i + 1] == ' ');
        if (single) {
            if (++run == 3) return true;
        } else if (s[i] != ' ') {
            run = 0;
        }
    }
    return false;
}

TEST(Meaning, EveryScreenStatesItsPromptAndSaysItsEvents) {
    TestWorld w;
    const std::string last_type = "Parole Inglesi";  // the second type
    const std::string first_type = "Parole Italiane";
    run_whole_program(
        w, {{"contr.dt", "1\r\n"}, {"salva.dt", saved_game_one_word_left(1)}},
        {
            {"x", 3_s},                                                // the intro
            {key::esc, 1_s},    {"n", 1_s},                            // the title: leave? no
            {"i", 1_s},                                                // play
            {key::down, 1_s},   {key::up, 1_s},    {key::enter, 1_s},  // the search type
            {key::down, 1_s},   {key::esc, 1_s},   {"n", 1_s},         // settings: leave? no
            {key::space, 1_s},                                         // start
            {key::right, 8_s},  {key::enter, 1_s}, {key::space, 1_s},  // a letter refused
            {"p", 1_s},         {"x", 1_s},                            // the pause
            {key::f1, 1_s},     {"x", 1_s},                            // the top ten
            {key::ctrl_s, 1_s},                                        // the sound
            {key::esc, 2_s},    {"s", 1_s},                            // to the title
            {"p", 1_s},         {key::space, 1_s},  // the saved game: one word left
            {key::right, 8_s},  {key::enter, 1_s}, {key::enter, 1_s},
            {key::enter, 1_s},  {key::enter, 1_s}, {key::enter, 1_s},
            {key::enter, 1_s},  {key::enter, 1_s}, {key::enter, 1_s},
            {key::enter, 1_s},  {key::enter, 1_s}, {key::enter, 1_s},
            {key::enter, 1_s},  {key::space, 1_s}, {"n", 5_s},  // play again? no
            {"A", 1_s},         {"B", 1_s},        {key::backspace, 1_s},
            {"C", 1_s},         {key::enter, 1_s}, {"x", 1_s},  // the new table
        });

    EXPECT_TRUE(asked_in_order(w.backend.prompts, {
                                                      {Kind::any_key, "*"},
                                                      {Kind::keys, "*"},
                                                      {Kind::question, "Esci al DOS?"},
                                                      {Kind::keys, "*"},
                                                      {Kind::menu, first_type},
                                                      {Kind::menu, last_type},
                                                      {Kind::menu, first_type},
                                                      {Kind::menu, "Salva Impostazioni: S"},
                                                      {Kind::menu, "Colore Fondo: Blu"},
                                                      {Kind::question, "Esci al DOS?"},
                                                      {Kind::menu, "*"},
                                                      {Kind::play, "*"},
                                                      {Kind::any_key, "*"},  // the pause
                                                      {Kind::play, "*"},
                                                      {Kind::any_key, "*"},  // the top ten
                                                      {Kind::play, "*"},
                                                      {Kind::question, "Vai al men\xA3?"},
                                                      {Kind::keys, "*"},
                                                      {Kind::play, "B, riga 1, colonna 2"},
                                                      {Kind::question, "Giochi ancora?"},
                                                      {Kind::text, ""},
                                                      {Kind::text, "A"},
                                                      {Kind::text, "AB"},
                                                      {Kind::text, "A"},
                                                      {Kind::text, "AC"},
                                                      {Kind::any_key, "*"},  // the new table
                                                      {Kind::none, "*"},     // the farewell
                                                  }));
    EXPECT_TRUE(said_in_order(w.backend.said, {
                                                  "TRAMAPAROLE 4.1, presentazione",
                                                  "TRAMAPAROLE, istruzioni",
                                                  "Esci al DOS? S\x8D o no.",
                                                  "Scelta ricerca.",
                                                  last_type,
                                                  first_type,
                                                  "Impostazioni.",
                                                  "Colore Fondo: Blu",
                                                  "Esci al DOS?",
                                                  "Si gioca: trova le diciotto parole.",
                                                  "Via!",
                                                  "",  // the cell moved to
                                                  "Scelta ",
                                                  "Parola rifiutata",
                                                  "Pausa. Devi scoprire ancora 18 parole.",
                                                  "Fine della pausa",
                                                  "Primi dieci posti, Tramaparole di parole.",
                                                  "Suono ",
                                                  "Vai al men\xA3? S\x8D o no.",
                                                  "B, riga 1, colonna 2",
                                                  "Scelta B",
                                                  "Trovata: BIGLIETTERIA",
                                                  "Lista completata!",
                                                  "Giochi ancora? S\x8D o no.",
                                                  "Nuovo record!",
                                                  "A",
                                                  "B",
                                                  "Cancellato B",
                                                  "C",
                                                  "Primi dieci posti aggiornati",
                                                  "Grazie per aver giocato a TRAMAPAROLE!",
                                              }));
    for (const std::string& s : w.backend.said) {
        EXPECT_FALSE(letter_spaced(s)) << s;
        EXPECT_EQ(s.find("Cursore"), std::string::npos) << s;
    }
    // A cell is said only where the player moved: the two Rights and the pause's P
    // (Down as well), never where the game put the cursor.
    int cells = 0;
    for (const std::string& s : w.backend.said) {
        if (s.find(", riga ") != std::string::npos) ++cells;
    }
    EXPECT_EQ(cells, 3);
}

// The questions of play give the two answers; the keys of play include the sound and
// the diagonals; the name's field tells its length.
TEST(Meaning, PromptsOfferTheKeysTheyTake) {
    TestWorld w;
    run_whole_program(w, {{"contr.dt", "1\r\n"}, {"salva.dt", saved_game_one_word_left(1)}},
                      {{"x", 3_s},
                       {"p", 1_s},
                       {key::space, 1_s},
                       {key::esc, 8_s},
                       {"s", 1_s},
                       {key::esc, 1_s},
                       {"s", 1_s}});
    auto codes = [](const Prompt& p) {
        std::vector<std::string> c;
        for (const PromptKey& k : p.keys) c.push_back(k.code);
        return c;
    };
    bool question = false, play = false;
    for (const Prompt& p : w.backend.prompts) {
        if (p.kind == Kind::question) {
            question = true;
            EXPECT_EQ(codes(p), (std::vector<std::string>{"s", "n"}));
        }
        if (p.kind == Kind::play) {
            play = true;
            const auto c = codes(p);
            for (const std::string& k : {key::ctrl_s, key::ctrl_up, key::ctrl_down, key::ctrl_left,
                                         key::ctrl_right, key::enter, key::space, key::esc}) {
                EXPECT_NE(std::find(c.begin(), c.end(), k), c.end());
            }
        }
        if (p.kind == Kind::any_key) {
            EXPECT_EQ(p.keys.size(), 1u);
        }
    }
    EXPECT_TRUE(question);
    EXPECT_TRUE(play);
    EXPECT_EQ(w.backend.prompts.back().kind, Kind::none);
}

// A stop on a file error says its message and waits for any key.
TEST(Meaning, AFileErrorSaysItsMessageAndTakesAnyKey) {
    TestWorld w;
    w.keys("x");
    EXPECT_THROW(w.con.file_error("File non trovato", "tempo.max"), ProgramExit);
    ASSERT_FALSE(w.backend.said.empty());
    EXPECT_EQ(w.backend.said.back(), "File non trovato: tempo.max. Premi un tasto per uscire.");
    ASSERT_FALSE(w.backend.prompts.empty());
    EXPECT_EQ(w.backend.prompts.back().kind, Kind::any_key);
}

}  // namespace
}  // namespace tp
