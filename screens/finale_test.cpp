/*
 * Runs the farewell and the exit question in a TestWorld with queued keys, then checks the screen,
 * the sounds and how the call ended. Three endings are told apart: a plain return means no,
 * ProgramExit means yes, and ScriptEnded means the question was still waiting when the keys ran
 * out. Each case builds its own TestWorld and Stato, so nothing carries over.
 */
#include "screens/finale.h"

#include <gtest/gtest.h>

#include "console/exit.h"
#include "console/keys.h"
#include "console/text.h"
#include "test_world/screen_assert.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

TEST(Finale, DrawsFarewellAndEndsWithTuneOnlyWhenSoundOn) {
    for (int sou : {0, 1}) {
        SCOPED_TRACE(sou);
        TestWorld w;
        Stato s;
        s.SOU = static_cast<int16_t>(sou);
        // Other colours and stray text are set up first, so the checks below prove that FINALE
        // clears the screen and resets the colours itself.
        w.con.color(4, 3);
        w.con.locate(10, 10);
        w.con.print("left over");
        // FINALE does not throw -1, so the check for 0 also fails when no ProgramExit arrives.
        int status = -1;
        try {
            FINALE(s, w.con);
        } catch (const ProgramExit& e) {
            status = e.status;
        }
        EXPECT_EQ(status, 0);
        const Screen& scr = w.con.screen();
        EXPECT_TRUE(ScreenHas(scr, 2, 1, "Grazie per aver giocato a ", 7, 0));
        // The first part takes 26 characters from column 1, so the title starts at column 27.
        EXPECT_TRUE(ScreenHas(scr, 2, 27, "T R A M A P A R O L E !!!!", 30, 0));
        EXPECT_TRUE(ScreenHas(scr, 10, 10, "         ", -1, 0));
        EXPECT_EQ(scr.fg(), 7);
        EXPECT_EQ(scr.bg(), 0);
        const auto& snd = w.con.sounds();
        if (sou == 0) {
            ASSERT_EQ(snd.size(), 1u);
            EXPECT_TRUE(snd[0].is_tune);
            EXPECT_EQ(snd[0].tune, "l50o3ga#ga#ga#ga#");
        } else {
            EXPECT_TRUE(snd.empty());
        }
    }
}

TEST(Escdos, AsksAtTheCallersPlace) {
    struct Place {
        int row, col, colour;
    };
    for (Place p : {Place{9, 8, 12}, Place{20, 32, 14}}) {
        TestWorld w;
        Stato s;
        w.con.locate(1, 1);
        w.con.print("MARK");
        // Switched on first, so the hidden cursor found below is the work of ESCDOS.
        w.con.show_cursor(true);
        // No key is queued, so the wait ends in ScriptEnded with the question still on the screen
        // for the checks.
        EXPECT_THROW(ESCDOS(s, w.con, p.row, p.col, p.colour), ScriptEnded);
        const Screen& scr = w.con.screen();
        EXPECT_TRUE(ScreenHas(scr, p.row, p.col, "Esci al DOS (S/N)?", p.colour));
        EXPECT_TRUE(ScreenHas(scr, 1, 1, "MARK"));  // no scrolling
        EXPECT_FALSE(scr.cursor_visible());
        EXPECT_EQ(scr.row(), p.row + 1);
        EXPECT_EQ(scr.col(), 1);
    }
}

TEST(Escdos, AnswersOnlyToSOrN) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        bool leaves;
    };
    const Case cases[] = {
        {"s", {"s"}, true},
        {"S", {"S"}, true},
        {"n", {"n"}, false},
        {"N", {"N"}, false},
        {"other keys ignored", {"x", "1", key::esc, key::enter, "n"}, false},
        // An extended key is not read as its scan-code letter.
        {"ctrl+left is not yes", {key::ctrl_left, "n"}, false},
        {"scan code n is not no", {std::string("\0n", 2), "s"}, true},
        {"typed ahead", {"q", "N"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Stato s;
        s.SOU = 1;
        w.con.color_bg(0);
        for (const auto& k : c.keys) w.keys(k);
        bool left_game = false;
        try {
            ESCDOS(s, w.con, 20, 32, 14);
        } catch (const ProgramExit& e) {
            left_game = true;
            EXPECT_EQ(e.status, 0);
        }
        EXPECT_EQ(left_game, c.leaves);
        const Screen& scr = w.con.screen();
        if (c.leaves) {
            EXPECT_TRUE(ScreenHas(scr, 2, 1, "Grazie per aver giocato a ", 7));
        } else {
            EXPECT_TRUE(ScreenHas(scr, 20, 32, spaces(18), 14));
            // After a no, ESCDOS leaves the colour of its question set.
            EXPECT_EQ(scr.fg(), 14);
            EXPECT_FALSE(scr.cursor_visible());
            EXPECT_EQ(w.con.inkey(), "");  // every key of the script was taken
        }
    }
}

}  // namespace
}  // namespace tp
