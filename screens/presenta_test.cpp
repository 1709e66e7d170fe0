#include "screens/presenta.h"

#include <gtest/gtest.h>

#include <string>

#include "console/exit.h"
#include "console/keys.h"
#include "screens/pace.h"
#include "test_world/screen_assert.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

// Fake times on the title screen's schedule: step n (from 0) of the first round of sweeps
// reads the keyboard at sweep_time(n), or as soon as a key arrives before then.
constexpr Micros kFirstSweep = 39 * pace::idle_pass;
Micros sweep_time(int step) { return kFirstSweep + step * pace::sweep_step; }
constexpr Micros kHalfStep = pace::sweep_step / 2;

// A title screen with the flag file holding `flag`.
struct Title {
    explicit Title(int flag) { w.put_file("contr.dt", std::to_string(flag) + "\r\n"); }
    // Runs the screen; false when it ran until the script ran out.
    bool run() {
        try {
            PRESENTA(s, w.con);
            return true;
        } catch (const ScriptEnded&) {
            return false;
        }
    }
    TestWorld w;
    Stato s;
    const Screen& sc() const { return w.con.screen(); }
};

TEST(Presenta, DrawsTheFramesInstructionsAndMenu) {
    Title t(0);
    t.w.keys("i");
    ASSERT_TRUE(t.run());
    EXPECT_EQ(t.s.SALVA, 0);
    const Screen& sc = t.sc();

    ExpectScreen(sc, "title");
    // The key was read by the very first sweep step, before any letter was drawn.
    for (int r : {3, 4, 5, 6, 19, 20, 21}) {
        EXPECT_TRUE(ScreenHas(sc, r, 7, std::string(68, ' '))) << "row " << r;
    }
    EXPECT_FALSE(sc.cursor_visible());
}

TEST(Presenta, NumbersChangeTheInstructions) {
    Title t(0);
    t.s.TIPO2 = 6;
    t.w.keys("i");
    ASSERT_TRUE(t.run());
    EXPECT_TRUE(ScreenHas(t.sc(), 11, 36, "e i  diciotto  numeri che", 14, 0));
}

TEST(Presenta, ResumesOnlyWithASavedGame) {
    {
        Title t(1);
        t.w.keys("p");
        ASSERT_TRUE(t.run());
        EXPECT_EQ(t.s.SALVA, 1);
        EXPECT_TRUE(ScreenHas(t.sc(), 15, 48, "<P>", 11, 0));
        EXPECT_TRUE(ScreenHas(t.sc(), 15, 51, "=P. Salvata", 12, 0));
    }
    {
        Title t(0);
        t.w.keys("p").keys("P").keys("i", 2_s);
        ASSERT_TRUE(t.run());
        EXPECT_EQ(t.s.SALVA, 0);
        EXPECT_TRUE(t.w.con.sounds().empty());
    }
}

TEST(Presenta, WithdrawnSavedGameCannotBeResumed) {
    // With a saved game, and without one (a flag file without its line end, so that
    // the rewrite shows).
    for (const char* flag : {"1\r\n", "0"}) {
        SCOPED_TRACE(flag);
        Title t(0);
        t.w.put_file("contr.dt", flag);
        t.w.keys("r").keys("p").keys("i", 2_s);
        ASSERT_TRUE(t.run());
        EXPECT_EQ(t.s.SALVA, 0);
        EXPECT_EQ(t.s.CONTRO, 0);
        EXPECT_EQ(t.w.file("contr.dt"), "0\r\n");
        EXPECT_TRUE(ScreenHas(t.sc(), 15, 48, "<P>=P. Salvata", 8, 0));
        ASSERT_EQ(t.w.con.sounds().size(), 1u);
        EXPECT_EQ(t.w.con.sounds()[0].freq, 1000);
    }
}

TEST(Presenta, SweepsWriteTheTitleInTurningColours) {
    Title t(0);
    // After the first round of four sweeps, in the idle passes before the next.
    t.w.backend.add_keys(sweep_time(4 * 68) + kHalfStep, "i");
    ASSERT_TRUE(t.run());
    const Screen& sc = t.sc();
    // Copies of the title, each in the colour of its slot: A 1, B 3, C 11.
    struct Copy {
        int row, col, fg;
    };
    const Copy copies[] = {
        // Sweep 1 starts at the right with slot 1, then 2, then 0.
        {3, 64, 3},
        {3, 53, 11},
        {3, 42, 1},
        {21, 64, 3},
        // Sweep 2 starts at the left with slot 0.
        {4, 7, 1},
        {4, 18, 3},
        {4, 29, 11},
        {20, 7, 1},
        // Sweeps 3 and 4 turn the slots round: C, A, B.
        {5, 64, 1},
        {5, 53, 3},
        {19, 64, 1},
        {6, 7, 11},
        {6, 18, 1},
    };
    for (Copy c : copies) {
        EXPECT_TRUE(ScreenHas(sc, c.row, c.col, "TRAMAPAROLE", c.fg, 0)) << c.row << "," << c.col;
    }
    // The partial copies at the far ends.
    EXPECT_TRUE(ScreenHas(sc, 3, 7, "LE", 3, 0));
    EXPECT_TRUE(ScreenHas(sc, 3, 9, "TRAMAPAROLE", 1, 0));
    EXPECT_TRUE(ScreenHas(sc, 4, 73, "TR", 1, 0));
}

TEST(Presenta, UpperCaseLettersActOnlyAfterTheFirstSweep) {
    {
        // Read by the first step of sweep 1: ignored.
        Title t(1);
        t.w.keys("I").keys("P");
        EXPECT_FALSE(t.run());
    }
    {
        // Read during sweep 2: starts a game; sweep 1 is complete, sweep 3 not begun.
        Title t(1);
        t.w.backend.add_keys(sweep_time(68 + 10) - kHalfStep, "P");
        ASSERT_TRUE(t.run());
        EXPECT_EQ(t.s.SALVA, 1);
        EXPECT_TRUE(ScreenHas(t.sc(), 3, 7, "LE", 3, 0));
        // Sweep steps run in batches of a frame, so a few more letters may be out.
        EXPECT_TRUE(ScreenHas(t.sc(), 4, 7, "TRAMAPAROL", 1, 0));
        EXPECT_TRUE(ScreenHas(t.sc(), 4, 40, std::string(35, ' ')));
        EXPECT_TRUE(ScreenHas(t.sc(), 5, 7, std::string(68, ' ')));
    }
}

TEST(Presenta, EscThenNoGoesOnWhereItStopped) {
    Title t(0);
    t.w.backend.add_keys(sweep_time(5) + kHalfStep, key::esc);
    t.w.backend.add_keys(sweep_time(5) + 3_s, "n");
    t.w.backend.add_keys(sweep_time(5) + 4_s, "i");
    ASSERT_TRUE(t.run());
    const Screen& sc = t.sc();
    EXPECT_TRUE(ScreenHas(sc, 9, 8, std::string(18, ' ')));
    EXPECT_TRUE(ScreenHas(sc, 9, 30, "I S T R U Z I O N I:", 14, 0));
    // The step that read Esc still wrote its letter, and the sweep went on after it.
    EXPECT_TRUE(ScreenHas(sc, 3, 64, "TRAMAPAROLE", 3, 0));
}

TEST(Presenta, EscThenYesSaysFarewell) {
    Title t(0);
    t.w.keys(key::esc).keys("s");
    try {
        t.run();
        FAIL() << "PRESENTA returned";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 0);
    }
    EXPECT_TRUE(ScreenHas(t.sc(), 2, 1, "Grazie per aver giocato a ", 7, 0));
}

TEST(Presenta, RunsForMinutesWithoutBusyPollingAndTurnsItsColours) {
    Title t(0);
    t.w.backend.idle_limit = 120_s;
    EXPECT_FALSE(t.run());
    // Past the 1401st pass new sweep colours were drawn.
    bool other = false;
    for (int r : {3, 4, 5, 6, 19, 20, 21}) {
        for (int c = 7; c <= 74; ++c) {
            int fg = t.sc().at(r, c).fg;
            EXPECT_TRUE(fg >= 1 && fg <= 15);
            other = other || (fg != 1 && fg != 3 && fg != 11);
        }
    }
    EXPECT_TRUE(other);
}

TEST(Presenta, ClicksOnTheMenuKeysActAsThoseKeys) {
    {
        Title t(1);
        t.w.keys(click(15, 49));  // "<P>"
        ASSERT_TRUE(t.run());
        EXPECT_EQ(t.s.SALVA, 1);
    }
    {
        // "<P>" without a saved game, a right click and a click beside the keys do
        // nothing; "<I>" starts a new game.
        Title t(0);
        t.w.keys(click(15, 48))
            .keys(click(15, 39, true))
            .keys(click(15, 42))
            .keys(click(15, 40), 1_s);
        ASSERT_TRUE(t.run());
        EXPECT_EQ(t.s.SALVA, 0);
        EXPECT_TRUE(t.w.con.sounds().empty());
    }
    {
        Title t(0);
        t.w.keys(click(15, 65));  // "<Esc>": the exit question
        t.w.keys("n", 1_s).keys(click(15, 38), 1_s);
        ASSERT_TRUE(t.run());
        EXPECT_TRUE(ScreenHas(t.sc(), 9, 8, std::string(18, ' ')));
        EXPECT_EQ(t.s.SALVA, 0);
    }
}

}  // namespace
}  // namespace tp
