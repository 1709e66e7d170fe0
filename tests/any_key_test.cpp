// Keys that no screen acts on still answer wherever any key is awaited: the
// intro, the top-ten table shown from play, and the wait after a file error. Each
// comes from the bytes a terminal sends, through the key decoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/exit.h"
#include "screens/intro.h"
#include "screens/selez.h"
#include "terminal/keydecode.h"
#include "test_world/screen_assert.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

// One key under test: `what` names it in failure messages, and `codes` is what the script hands to
// the console.
struct AnyKey {
    const char* what;
    std::string codes;
};

// A new decoder each time keeps one key's state out of the next. The tick ten seconds later lets
// it give out anything still held back as an unfinished sequence.
std::string decoded(const std::string& bytes) {
    KeyDecoder d;
    std::string out;
    d.feed(bytes, 0_s, out);
    d.tick(10_s, out);
    return out;
}

// The click is a press (M) and a release (m) at column 40, row 12, which together make one
// gesture.
std::vector<AnyKey> any_keys() {
    return {
        {"Home (xterm)", decoded("\x1b[H")},
        {"Home (linux console)", decoded("\x1b[1~")},
        {"F5", decoded("\x1b[15~")},
        {"Tab", decoded("\t")},
        {"\xc3\xa0 typed in UTF-8", decoded("\xc3\xa0")},
        {"a mouse click", decoded("\x1b[<0;40;12M\x1b[<0;40;12m")},
    };
}

const char* const kTenPlaceholders =
    "\"--------------\",\"9999\"\r\n\"--------------\",\"9999\"\r\n\"--------------\",\"9999\"\r\n"
    "\"--------------\",\"9999\"\r\n\"--------------\",\"9999\"\r\n\"--------------\",\"9999\"\r\n"
    "\"--------------\",\"9999\"\r\n\"--------------\",\"9999\"\r\n\"--------------\",\"9999\"\r\n"
    "\"--------------\",\"9999\"\r\n";

TEST(AnyKey, EndsTheIntro) {
    for (const AnyKey& k : any_keys()) {
        // Empty codes would script no key at all, and the intro would then seem to ignore it.
        ASSERT_FALSE(k.codes.empty()) << k.what;
        TestWorld w;
        // If the key is ignored, the wait ends in ScriptEnded after a minute of fake time instead
        // of an hour, and EXPECT_NO_THROW reports it.
        w.backend.idle_limit = 60_s;
        w.put_file("colori.col", "0,0,1,0,5\r\n");
        w.keys(k.codes, 3_s);
        Stato s;
        EXPECT_NO_THROW(INTRO(s, w.con)) << k.what;
        EXPECT_EQ(w.con.inkey(), "") << k.what;  // taken whole
    }
}

TEST(AnyKey, ClosesTheTopTenTable) {
    for (const AnyKey& k : any_keys()) {
        TestWorld w;
        w.backend.idle_limit = 60_s;
        // A full table of ten rows, under the name that NOMSELEZ gives below.
        w.put_file("tempo.max", kTenPlaceholders);
        w.keys(k.codes, 1_s);
        Stato s;
        s.NOMSELEZ = "tempo.max";
        EXPECT_NO_THROW(SELEZ(s, w.con, 0, 1)) << k.what;
        EXPECT_TRUE(ScreenHas(w.con.screen(), 3, 31, "Primi dieci posti:", 14, 0)) << k.what;
    }
}

TEST(AnyKey, AnswersTheWaitAfterAFileError) {
    for (const AnyKey& k : any_keys()) {
        TestWorld w;
        w.backend.idle_limit = 60_s;
        w.keys(k.codes, 1_s);
        try {
            // The file was never put in this world, so opening it fails and leads to the wait.
            w.con.open_input("parole.dt");
            // Reached only if open_input returns. A ScriptEnded is not caught below, so an ignored
            // key fails the test too.
            FAIL() << k.what;
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.status, 1) << k.what;
            EXPECT_TRUE(ScreenHas(w.con.screen(), 2, 1, "Hit any key to return to system"));
            EXPECT_EQ(w.con.inkey(), "") << k.what;
        }
    }
}

}  // namespace
}  // namespace tp
