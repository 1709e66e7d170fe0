#include "web/upload.h"

#include <gtest/gtest.h>

#include <string>

#include "state/stato.h"
#include "store/salva.h"
#include "test_world/fake_page.h"
#include "test_world/play_fixture.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

// An upload is read by the game's own readers before it is stored: what they refuse
// gets their message, and nothing of the storage changes either way.
TEST(Upload, TheGamesReadersJudgeEachFile) {
    reset_fake_page();
    fake_page().stored["tempo.max"] = "stored";
    const std::string records = [] {
        std::string r;
        for (int i = 0; i < 10; ++i) r += "\"---------------\",\"9999\"\r\n";
        return r;
    }();
    struct Case {
        const char* name;
        std::string bytes;
        bool good;
    } cases[] = {
        {"contr.dt", "0\n", true},
        {"contr.dt", "", false},
        {"tempo.max", records, true},
        {"tempo2.max", records, true},
        {"tempo.max", records.substr(0, 30), false},
        {"salva.dt", "1\r\n", false},
        {"colori.col", "1,7,2,1,10\r\n", true},
        {"colori.col", "1,7\r\n", false},  // five items, as the settings screen reads them
        {"impo.dxl", "0\r\n", true},
        {"ricer.tip", "\"2\"\r\n", true},
        {"parole.dt", "\"CASA\"\r\n", false},  // a delivered list is not a player's file
        {"../contr.dt", "1\r\n", false},
    };
    for (const Case& c : cases) {
        const std::string why = check_upload(c.name, c.bytes);
        EXPECT_EQ(why.empty(), c.good) << c.name << ": " << why;
    }
    EXPECT_EQ(fake_page().stored, (std::map<std::string, std::string>{{"tempo.max", "stored"}}));
}

// The flag and the saved game are the pair the title's P reads: a flag that says "saved"
// is taken only with a saved game the game can load, stored already (or uploaded
// first, as the page does with the two together).
TEST(Upload, AFlagComesWithItsSavedGame) {
    std::string saved;
    {
        TestWorld w;
        Stato s;
        testing_play::make_puzzle(s);
        LEGREGFILE(s, w.con, 2, "salva.dt");
        saved = w.file("salva.dt");
    }
    ASSERT_FALSE(saved.empty());
    struct Case {
        const char* stored;  // salva.dt as stored; nullptr: none
        const char* flag;
        std::string why;  // "" taken
    } cases[] = {
        {nullptr, "1\r\n",
         "segna una partita salvata, ma salva.dt non c'\x8A: carica anche salva.dt"},
        {nullptr, "0\r\n", ""},
        {"good", "1\r\n", ""},
        {"\"1\"\r\n", "1\r\n", "Input past end of file: salva.dt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "none") + " " + c.flag);
        reset_fake_page();
        if (c.stored) {
            fake_page().stored["salva.dt"] = std::string(c.stored) == "good" ? saved : c.stored;
        }
        const auto before = fake_page().stored;
        EXPECT_EQ(check_upload("contr.dt", c.flag), c.why);
        EXPECT_EQ(fake_page().stored, before);
    }
}

}  // namespace
}  // namespace tp
