#include "screens/intro.h"

#include <gtest/gtest.h>

#include <string>

#include "console/exit.h"
#include "console/keys.h"
#include "console/music.h"
#include "screens/pace.h"
#include "test_world/screen_assert.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

const std::string kTune = "l30O4f#fd#c<a#gf#fd#cp20";

// Fake time at which the animation's step n (from 0) reads the keyboard.
Micros step_time(int n) {
    MusicState m;
    Micros t;
    for (const ToneStep& st : parse_tune(kTune, m)) {
        t += st.length;
    }
    return t + n * pace::intro_step;
}

bool red(const Screen& sc, int r, int c) { return ScreenHas(sc, r, c, "*", 4, 0); }
bool yellow(const Screen& sc, int r, int c) { return ScreenHas(sc, r, c, "*", 14, 0); }

TEST(Intro, DrawsTheFramePlaysTheTuneAndLoadsTheGameTime) {
    TestWorld w;
    w.put_file("colori.col", "1,10,3,2,12\r\n");
    w.keys("x", 100_ms);  // while the tune plays
    Stato s;
    INTRO(s, w.con);
    const Screen& sc = w.con.screen();

    EXPECT_EQ(s.TPO, 12);
    ASSERT_EQ(w.con.sounds().size(), 1u);
    EXPECT_TRUE(w.con.sounds()[0].is_tune);
    EXPECT_EQ(w.con.sounds()[0].tune, kTune);
    EXPECT_EQ(w.con.music().octave, 3);
    EXPECT_EQ(w.con.music().length, 30);
    EXPECT_EQ(w.con.inkey(), "");

    // The grey frame with the first animation step's pairs, the band and the credits.
    ExpectScreen(sc, "intro");
}

TEST(Intro, PlaysTheTuneWithTheSoundOff) {
    TestWorld w;
    w.put_file("colori.col", "0,0,1,0,5\r\n");
    w.keys("x");
    Stato s;
    s.SOU = 1;
    INTRO(s, w.con);
    ASSERT_EQ(w.con.sounds().size(), 1u);
    EXPECT_EQ(s.TPO, 5);
}

TEST(Intro, PairsRunRoundTheFrameUntilAnExtendedKey) {
    TestWorld w;
    w.put_file("colori.col", "0,0,1,0,5\r\n");
    // Pass 0 has 28 steps, pass 1 27: the key is read by the first step of pass 2.
    w.backend.add_keys(step_time(55) - pace::intro_step / 2, key::f1);
    Stato s;
    INTRO(s, w.con);
    EXPECT_EQ(w.con.inkey(), "");  // both characters were consumed
    const Screen& sc = w.con.screen();
    // Pass 1 traded the colours along the edges; pass 2's first step redid the ends.
    for (int c = 15; c <= 66; ++c) {
        bool even = c % 2 == 0;
        EXPECT_TRUE(even ? red(sc, 3, c) : yellow(sc, 3, c)) << c;
        EXPECT_TRUE(even ? yellow(sc, 20, c) : red(sc, 20, c)) << c;
    }
    // The side pair went down to row 19, started again at row 4 and went on to 12.
    for (int side : {13, 68}) {
        for (int r = 4; r <= 13; ++r) {
            EXPECT_TRUE(r % 2 == 0 ? red(sc, r, side) : yellow(sc, r, side)) << r;
        }
        for (int r = 14; r <= 19; ++r) {
            EXPECT_TRUE(r % 2 == 1 ? red(sc, r, side) : yellow(sc, r, side)) << r;
        }
    }
}

TEST(Intro, ShortSettingsFileStopsBeforeTheTune) {
    TestWorld w;
    w.put_file("colori.col", "1,10,3\r\n");
    w.keys("x");
    Stato s;
    try {
        INTRO(s, w.con);
        FAIL() << "INTRO returned";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 1);
        EXPECT_EQ(e.message, "Input past end of file: colori.col");
    }
    EXPECT_TRUE(w.con.sounds().empty());
}

}  // namespace
}  // namespace tp
