#include "web/upload.h"

#include <gtest/gtest.h>

#include <string>

#include "test_world/fake_page.h"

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
        {"contr.dt", "1\r\n", true},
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

}  // namespace
}  // namespace tp
