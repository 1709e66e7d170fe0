#include "play/gioco.h"

#include <gtest/gtest.h>

#include <string>

#include "console/keys.h"
#include "play/partita.h"
#include "test_world/play_fixture.h"
#include "test_world/screen_assert.h"

namespace tp {
namespace {

using testing_play::PlayWorld;

TEST(PlayLoop, CursorMovesAndClampsAtEdgesAndCorners) {
    struct Case {
        int nb, na;
        std::string key;
        int want_nb, want_na, pj, arrow, colour;
    } cases[] = {
        {5, 5, key::right, 5, 6, 1, 26, 15},
        {5, 5, "m", 5, 6, 1, 26, 15},
        {5, 5, key::left, 5, 4, 2, 27, 15},
        {5, 5, "K", 5, 4, 2, 27, 15},
        {5, 5, "h", 4, 5, 3, 24, 14},
        {5, 5, key::down, 6, 5, 4, 25, 14},
        {5, 5, key::ctrl_up, 4, 6, 5, 24, 12},
        {5, 5, "t", 6, 6, 6, 26, 13},
        {5, 5, key::ctrl_down, 6, 4, 7, 25, 12},
        {5, 5, key::del, 4, 4, 8, 27, 13},
        {1, 5, key::up, 1, 5, 3, 24, 14},
        {1, 5, key::ctrl_up, 1, 6, 5, 24, 12},
        {1, 5, key::ctrl_left, 1, 4, 8, 27, 13},
        {5, 17, key::right, 5, 17, 1, 26, 15},
        {19, 17, key::ctrl_right, 19, 17, 6, 26, 13},
        {19, 1, key::ctrl_down, 19, 1, 7, 25, 12},
        {1, 1, key::ctrl_left, 1, 1, 8, 27, 13},
        {1, 17, key::ctrl_up, 1, 17, 5, 24, 12},
    };
    for (const Case& c : cases) {
        PlayWorld p;
        p.ready();
        p.g.NB = c.nb;
        p.g.NA = c.na;
        ASSERT_TRUE(play_pass(p.g, c.key));
        EXPECT_EQ(p.g.NB, c.want_nb)
            << c.nb << "," << c.na << " key " << static_cast<int>(c.key.back());
        EXPECT_EQ(p.g.NA, c.want_na)
            << c.nb << "," << c.na << " key " << static_cast<int>(c.key.back());
        EXPECT_EQ(p.g.PJ, c.pj);
        EXPECT_TRUE(ScreenHas(p.w.con.screen(), 2, 42, chr(c.arrow), c.colour, 1));
        EXPECT_TRUE(ScreenHas(p.w.con.screen(), 2, 77, p.s.RI[c.want_nb][c.want_na], 14, 1));
    }
}

TEST(PlayLoop, LetterEchoFollowsTheCellMark) {
    PlayWorld p;
    p.ready();
    p.g.NB = 2;
    p.g.NA = 1;
    ASSERT_TRUE(p.passes({key::right, key::enter}));  // C selected, cursor on A
    p.g.NA = 2;
    ASSERT_TRUE(play_pass(p.g, ""));
    EXPECT_TRUE(ScreenHas(p.w.con.screen(), 2, 77, "C", 12, 1));
    p.s.CUL[2][2] = 2;
    ASSERT_TRUE(play_pass(p.g, ""));
    EXPECT_TRUE(ScreenHas(p.w.con.screen(), 2, 77, "C", 8, 1));
}

TEST(PlayLoop, SoundSwitchTwice) {
    PlayWorld p;
    p.ready();
    ASSERT_TRUE(play_pass(p.g, key::ctrl_s));
    EXPECT_EQ(p.s.SOU, 1);
    EXPECT_EQ(p.tones(2400), 1);
    EXPECT_TRUE(p.played("P1P30"));
    EXPECT_EQ(p.w.text(5, 61, 18), spaces(18));
    EXPECT_EQ(p.g.PJ, 0);  // the key did nothing else
    p.w.con.clear_sounds();
    ASSERT_TRUE(play_pass(p.g, key::ctrl_s));
    EXPECT_EQ(p.s.SOU, 0);
    EXPECT_EQ(p.tones(1000), 1);
    EXPECT_EQ(p.tones(2400), 0);
    EXPECT_EQ(p.w.text(5, 61, 18), spaces(18));
}

TEST(PlayLoop, SaveKeyThenMovesUpLeft) {
    PlayWorld p;
    p.ready();
    p.g.NB = 5;
    p.g.NA = 5;
    ASSERT_TRUE(play_pass(p.g, "s"));
    EXPECT_EQ(p.s.CONTRO, 1);
    EXPECT_EQ(p.tones(2000), 1);
    EXPECT_TRUE(p.played("P1P1"));
    EXPECT_EQ(p.w.text(5, 62, 16), spaces(16));
    EXPECT_EQ(p.g.NB, 4);
    EXPECT_EQ(p.g.NA, 4);
    p.w.con.clear_sounds();
    p.s.SOU = 1;
    ASSERT_TRUE(play_pass(p.g, "S"));
    EXPECT_EQ(p.tones(2000), 0);  // the tone follows the switch, the pause does not
    EXPECT_TRUE(p.played("P1P1"));
}

TEST(PlayLoop, SaveWhileSelecting) {
    PlayWorld p;
    p.ready();
    p.g.NB = 2;
    p.g.NA = 1;
    ASSERT_TRUE(p.passes({key::right, key::enter, key::enter}));
    ASSERT_TRUE(play_pass(p.g, "S"));  // then moves up-left
    EXPECT_EQ(p.w.file("contr.dt"), "1\r\n");
    // The selected cells go to the file as plain; the selection in play goes on.
    std::string saved = p.w.file("salva.dt");
    EXPECT_NE(saved.find("\"ORSO\",0\r\n\"PIANO\",0\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\"Z\",0,0\r\n\"C\",0,0\r\n\"A\",0,0\r\n\"S\",0,0\r\n"),
              std::string::npos);
    EXPECT_EQ(p.g.SOM, "CA");
    EXPECT_TRUE(ScreenHas(p.w.con.screen(), 4, 5, "C", 15, 7));
    EXPECT_TRUE(ScreenHas(p.w.con.screen(), 4, 7, "A", 15, 7));
    p.g.NB = 2;
    p.g.NA = 4;
    p.g.PJ = 1;
    ASSERT_TRUE(p.passes({key::enter, key::enter, key::space}));
    EXPECT_EQ(p.s.PANU, 1);
    EXPECT_EQ(p.s.PARMEM[1], "CASA");
}

TEST(PlayLoop, MenuQuestion) {
    PlayWorld p;
    p.ready();
    // Extended keys are ignored whole: Ctrl+Left must not answer "s".
    p.w.keys(key::ctrl_left + "x" + key::f1 + "N", 0_s);
    ASSERT_TRUE(play_pass(p.g, key::esc));
    EXPECT_EQ(p.w.text(5, 61, 18), spaces(18));
    EXPECT_EQ(p.g.PJ, 0);
    EXPECT_EQ(p.w.con.inkey(), "");  // nothing of the answer is left over
    p.w.keys("s", 0_s);
    EXPECT_FALSE(play_pass(p.g, key::esc));
    EXPECT_EQ(p.s.PERSO, 1);
    EXPECT_EQ(p.s.GI, "");
}

TEST(PlayLoop, TopTenKeyRebuildsAndRunsTheQuietConfirmation) {
    PlayWorld p;
    p.ready();
    p.g.NB = 2;
    p.g.NA = 1;
    ASSERT_TRUE(p.passes({key::right, key::enter}));
    p.w.con.clear_sounds();
    // With letters selected the key is ignored.
    p.w.keys("x", 0_s);  // closes the table if one is shown
    ASSERT_TRUE(play_pass(p.g, key::f1));
    EXPECT_EQ(p.g.SOM, "C");
    EXPECT_EQ(p.tones(300), 0);
    ASSERT_TRUE(p.passes({key::enter, key::enter, key::enter, key::space}));
    ASSERT_EQ(p.s.PANU, 1);
    int nb = p.g.NB, na = p.g.NA;
    p.w.con.clear_sounds();
    p.w.con.inkey();
    p.w.keys("x", 0_s);
    ASSERT_TRUE(play_pass(p.g, key::f1));
    const Screen& sc = p.w.con.screen();
    EXPECT_TRUE(ScreenHas(sc, 5, 42, "Tempo: 10:00 min."));  // until the clock writes
    EXPECT_TRUE(ScreenHas(sc, 11, 44, "CASA", 8, 1));
    EXPECT_TRUE(ScreenHas(sc, 4, 5, "C A S A", 7, 1));  // inverse: panel colour on letters
    EXPECT_EQ(p.g.NB, nb);
    EXPECT_EQ(p.g.NA, na);
    EXPECT_EQ(p.g.CLOBA, 0);
    // The kept text is the word just found: the repeat tone, nothing counted.
    EXPECT_EQ(p.tones(60), 1);
    EXPECT_EQ(p.tones(40), 0);
    EXPECT_EQ(p.s.PANU, 1);
    ASSERT_TRUE(play_pass(p.g, ""));
    EXPECT_EQ(p.w.text(5, 49, 1), "1");
}

TEST(PlayLoop, TopTenKeyOnANewGameSoundsTheEmptyTextTone) {
    PlayWorld p;
    p.ready();
    p.w.keys("x", 0_s);
    ASSERT_TRUE(play_pass(p.g, key::f1));
    EXPECT_EQ(p.tones(300), 1);
    EXPECT_EQ(p.tones(40), 0);
    EXPECT_EQ(p.s.PANU, 0);
}

TEST(PlayLoop, PauseScreenAndCount) {
    struct Case {
        int found, tipo;
        std::string row7;
    } cases[] = {
        {0, 1, "* Devi scoprire ancora 18 parole ! *"},
        {9, 6, "* Devi scoprire ancora 9 numeri ! **"},
        {17, 1, "* Devi scoprire ancora una parola! *"},
        {17, 6, "* Devi scoprire ancora un numero ! *"},
    };
    for (const Case& c : cases) {
        PlayWorld p(static_cast<int16_t>(c.tipo));
        p.s.PANU = static_cast<int16_t>(c.found);
        p.start();
        p.key_at(1_s, "p");
        EXPECT_FALSE(p.run());  // the script ends during the pause
        const Screen& sc = p.w.con.screen();
        EXPECT_TRUE(ScreenHas(sc, 5, 63, "  P A U S A  ", 27, 1));
        EXPECT_TRUE(ScreenHas(sc, 1, 1, "*** Premi un tasto per continuare ***", 15, 1));
        EXPECT_TRUE(ScreenHas(sc, 7, 42, c.row7, 15, 1)) << c.row7;
        for (int f = 120; f >= 60; f -= 12) EXPECT_EQ(p.tones(f), 1) << f;
    }
}

TEST(PlayLoop, PauseStopsTheClockAndThenMovesDown) {
    PlayWorld p;
    p.start();
    // Paused at 10:10 for 30 seconds, across the first minute change.
    p.key_at(p.sec(50), "P");
    p.key_at(p.sec(80), key::right);  // ends the pause and does nothing else
    p.key_at(p.sec(80) + 200_ms, key::esc);
    EXPECT_FALSE(p.run());
    EXPECT_EQ(p.time_shown(), "10:10");
    EXPECT_EQ(p.g.NB, 2);  // P moved the cursor down after the pause
    EXPECT_EQ(p.g.NA, 1);
    EXPECT_TRUE(ScreenHas(p.w.con.screen(), 1, 1, "*"));
    EXPECT_EQ(p.w.text(7, 42, 36).find("Devi"), std::string::npos);
    // Ten seconds later the minute changes, no second lost.
    PlayWorld q;
    q.start();
    q.key_at(q.sec(50), "P");
    q.key_at(q.sec(80), "x");
    q.key_at(q.sec(90), key::esc);
    EXPECT_FALSE(q.run());
    EXPECT_EQ(q.time_shown(), "10:00");
    EXPECT_EQ(q.s.MIN, 9);
}

// A window too small to show the game holds it as the pause does: ten minutes unseen
// cost no time, and the P typed at the request to enlarge the window is lost.
TEST(PlayLoop, AWindowTooSmallStopsTheClockUntilTheGameShowsAgain) {
    struct Case {
        Micros esc_after;  // after the window is large again
        std::string shown;
        int16_t minutes;
    } cases[] = {
        {200_ms, "10:10", 10},
        {10_s, "10:00", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        PlayWorld p;
        p.start();
        Micros small = p.t_loop + p.sec(50) + 100_ms;
        p.w.backend.set_hidden(small, true);
        p.key_at(p.sec(50) + 300_s, "P");
        p.w.backend.set_hidden(small + 600_s, false);
        p.key_at(p.sec(50) + 600_s + c.esc_after, key::esc);
        EXPECT_FALSE(p.run());
        EXPECT_EQ(p.time_shown(), c.shown);
        EXPECT_EQ(p.s.MIN, c.minutes);
        EXPECT_EQ(p.tones(120), 0);              // no pause
        EXPECT_EQ(p.w.text(5, 61, 5), "Vai a");  // and Esc asks, as in play
    }
    // The time shown when the window shrank, without it.
    PlayWorld q;
    q.start();
    q.key_at(q.sec(50) + 200_ms, key::esc);
    EXPECT_FALSE(q.run());
    EXPECT_EQ(q.time_shown(), "10:10");
}

}  // namespace
}  // namespace tp

namespace tp {
namespace {

// The whole game procedure with the delivered settings and records files.
struct GiocoWorld {
    TestWorld w;
    Stato s;
    GiocoWorld() {
        for (const char* f : {"colori.col", "impo.dxl", "tempo.max"}) w.put_data_file(f);
        w.put_file("colori.col", "4,11,3,3,12\r\n");
        s.NOMSELEZ = "tempo.max";
        s.TIPO2 = 1;
        s.PERSO = 0;
        testing_play::make_puzzle(s);
    }
    bool run() {
        try {
            GIOCO(s, w.con);
            return true;
        } catch (const ScriptEnded&) {
            return false;
        }
    }
};

TEST(PlayLoop, KeyIsAnsweredInTheFrameItArrivesIn) {
    // Keys well between the scroll steps and the seconds: each answer is on the screen the
    // game presents right away, not at the next step; and no pass follows it a moment
    // later with nothing to draw.
    const Micros none(-1);
    for (Micros at : {253400_us, 311100_us, 1049900_us, 2657300_us}) {
        PlayWorld p;
        p.start();
        Micros key_time = p.t_loop + at;
        Micros answered = none, next = none;
        p.w.backend.on_present = [&](const Screen& sc, Micros t) {
            if (answered == none && t >= key_time && sc.col() == 2 * 2 + 1) answered = t;
            if (answered != none && next == none && t > answered) next = t;
        };
        p.key_at(at, key::right);
        p.key_at(at + 5_s, key::esc);
        EXPECT_FALSE(p.run());
        ASSERT_NE(answered, none) << at.count();
        // Within the pass it came in; the next present at least four passes later.
        EXPECT_LE(answered - key_time, testing_play::passes(1)) << at.count();
        EXPECT_GT(next - answered, testing_play::passes(4)) << at.count();
    }
}

TEST(PlayLoop, ABurstOfKeysIsKeptWholeUnlessItComesDuringATune) {
    // 18 Downs in one read take the cursor from row 1 to row 19 while the loop polls;
    // the same burst during the two seconds of the sound switch's tune meets the PC's
    // buffer: 15 wait, the rest are lost.
    const std::string downs = [] {
        std::string out;
        for (int i = 0; i < 18; ++i) out += key::down;
        return out;
    }();
    struct Case {
        const char* what = "";
        Micros after_switch;  // when the burst comes after Ctrl+S
        int want_nb = 0;
        long lost = 0;
    } cases[] = {
        {"while polling", 3_s, 19, 0},
        {"during the tune", 300_ms, 16, 3},
    };
    for (const Case& c : cases) {
        PlayWorld p;
        p.start();
        p.key_at(1_s, "\x13");
        p.key_at(1_s + c.after_switch, downs);
        p.key_at(10_s, key::esc);
        EXPECT_FALSE(p.run()) << c.what;
        EXPECT_EQ(p.g.NB, c.want_nb) << c.what;
        EXPECT_EQ(p.w.con.keys_lost(), c.lost) << c.what;
    }
}

TEST(Gioco, SettingsThenPlayThenBackToTheMenu) {
    GiocoWorld p;
    p.w.keys(" ", 500_ms);
    p.w.keys(key::esc, 10_s);
    p.w.keys("s", 500_ms);
    EXPECT_TRUE(p.run());
    EXPECT_EQ(p.s.PERSO, 1);
    EXPECT_EQ(p.s.GI, "");
    EXPECT_EQ(p.s.TPO, 12);
    EXPECT_EQ(p.s.MIN, 12);
    EXPECT_EQ(p.w.file("colori.col"), "4,11,3,3,12\r\n");
    const Screen& sc = p.w.con.screen();
    EXPECT_TRUE(ScreenHas(sc, 4, 5, "C", 10, 3));  // letters light green on cyan
    EXPECT_TRUE(ScreenHas(sc, 5, 61, "Vai al Men\xA3?(S/N):", 15, 4));
    EXPECT_TRUE(ScreenHas(sc, 5, 42, "Tempo: 12:5"));
}

TEST(Gioco, TopTenTableAndRebuild) {
    GiocoWorld p;
    p.w.keys(" ", 500_ms);
    p.w.keys(key::right, 8_s);  // (1, 2)
    p.w.keys(key::f1, 1_s);
    p.w.keys("x", 1_s);  // closes the table
    p.w.keys(key::esc, 1_s);
    EXPECT_FALSE(p.run());
    const Screen& sc = p.w.con.screen();
    EXPECT_TRUE(ScreenHas(sc, 2, 50, "T R A M A P A R O L E", 15, 4));
    EXPECT_TRUE(ScreenHas(sc, 11, 44, "CASA", 10, 4));
    EXPECT_TRUE(ScreenHas(sc, 25, 15, "- Nessuno -", 7, 4));
    EXPECT_TRUE(ScreenHas(sc, 2, 77, "Z", 14, 4));
    EXPECT_EQ(p.w.con.screen().at(5, 49).ch, '1');  // the clock wrote again
    // The quiet confirmation of a new game: the empty-text tone, no refusal tone.
    int t300 = 0, t40 = 0;
    for (const SoundEvent& e : p.w.con.sounds()) {
        t300 += e.freq == 300 ? 1 : 0;
        t40 += e.freq == 40 ? 1 : 0;
    }
    EXPECT_EQ(t300, 1);
    EXPECT_EQ(t40, 0);
}

}  // namespace
}  // namespace tp
