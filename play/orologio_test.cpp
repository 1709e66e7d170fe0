#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/keyqueue.h"
#include "console/keys.h"
#include "play/partita.h"
#include "test_world/play_fixture.h"
#include "test_world/screen_assert.h"

namespace tp {
namespace {

using testing_play::PlayWorld;
using testing_play::word_place;

int tem_of_shown(const std::string& shown, int tpo) {
    int mm = std::stoi(shown.substr(0, 2));
    int ss = std::stoi(shown.substr(3, 2));
    return std::abs(tpo - mm - 1) * 100 + (60 - ss);  // the sign of the minutes is dropped
}

TEST(GameClock, ShownTimeMinutesAndElapsedTime) {
    struct Case {
        int e;  // whole seconds since the clock started
        std::string shown;
        int min, tem;
    } cases[] = {
        {2, "10:58", 10, 102},  {59, "10:01", 10, 159}, {60, "10:00", 9, 160},
        {61, "09:59", 9, 1},    {300, "06:00", 5, 360}, {301, "05:59", 5, 401},
        {600, "01:00", 0, 860}, {601, "00:59", 0, 901}, {659, "00:01", 0, 959},
    };
    PlayWorld p;
    p.ready();
    for (const Case& c : cases) {
        Micros t = p.g.inizio - p.g.fase + c.e * 1_s + 500_ms;
        ASSERT_TRUE(clock_step(p.g, t)) << c.e;
        EXPECT_EQ(p.g.TEMP, c.shown) << c.e;
        EXPECT_EQ(p.s.MIN, c.min) << c.e;
        EXPECT_EQ(p.s.TEM, c.tem) << c.e;
    }
    EXPECT_FALSE(clock_step(p.g, p.g.inizio - p.g.fase + 660_s + 10_ms));
    EXPECT_EQ(p.s.MIN, -1);
    // A resumed game saved at 05:30 goes on from its whole minutes.
    PlayWorld q;
    q.s.SALVA = 1;
    q.s.MIN = 5;
    q.ready();
    ASSERT_TRUE(clock_step(q.g, q.g.inizio - q.g.fase + 2_s + 500_ms));
    EXPECT_EQ(q.g.TEMP, "05:58");
    EXPECT_EQ(q.s.TEM, 402);  // counted against the game time TPO
}

TEST(GameClock, FirstPassShows58Or57) {
    for (Micros shift : {0_us, 723300_us}) {
        PlayWorld p;
        p.w.backend.advance(shift);  // the time-of-day second turns late in the tune
        p.start();
        p.key_at(100_ms, key::esc);
        EXPECT_FALSE(p.run());
        EXPECT_EQ(p.time_shown(), shift == 0_us ? "10:58" : "10:57") << shift.count();
        EXPECT_EQ(p.s.TEM, shift == 0_us ? 102 : 103) << shift.count();
    }
}

// The clock's seconds turn when those of the time of day do, wherever in its second
// the clock starts: also just after the second begins, before its first tick, where
// the ticks still count the second before.
TEST(GameClock, SecondsTurnWithTheTimeOfDay) {
    PlayWorld ref;
    ref.ready();
    const Micros lead = ref.g.inizio;  // the start sequence up to the clock's start
    for (Micros frac : {0_us, 10_ms, 44_ms, 45_ms, 500_ms, 800_ms}) {
        SCOPED_TRACE(frac.count());
        PlayWorld p;
        // The clock starts at 10:00:06 and frac: a second with no tick at its start.
        p.w.backend.advance(6_s + frac - lead);
        p.start();
        ASSERT_EQ(p.w.backend.wall_clock(), 10 * 3600_s + 6_s + frac + (p.t_loop - p.g.inizio));
        for (int k = 1; k <= 70; k += 23) {
            const Micros turn = p.g.inizio - frac + k * 1_s;  // the time of day's second turns
            EXPECT_EQ(elapsed_seconds(p.g, turn) - elapsed_seconds(p.g, turn - 1_us), 1) << k;
        }
        p.key_at(100_ms, key::esc);
        EXPECT_FALSE(p.run());
        EXPECT_EQ(p.time_shown(), "10:58");
        EXPECT_EQ(p.s.TEM, 102);
    }
}

TEST(GameClock, NoMinuteIsMissedWhileTheLoopIsHeld) {
    // The save key's four seconds of silence across the first minute change.
    PlayWorld p;
    p.start();
    p.key_at(p.sec(58), "S");
    p.key_at(p.sec(63), key::esc);
    EXPECT_FALSE(p.run());
    EXPECT_EQ(p.time_shown(), "09:57");
    EXPECT_EQ(p.s.MIN, 9);
    // The menu question across it.
    PlayWorld q;
    q.start();
    q.key_at(q.sec(58), key::esc);
    q.key_at(q.sec(62), "n");
    q.key_at(q.sec(65), key::esc);
    EXPECT_FALSE(q.run());
    EXPECT_EQ(q.time_shown(), "09:55");
    EXPECT_EQ(q.s.MIN, 9);
}

TEST(GameClock, TimeOut) {
    for (int sou : {0, 1}) {
        PlayWorld p;
        p.s.TPO = 5;
        p.s.SOU = static_cast<int16_t>(sou);
        p.start();
        // The play-again question ignores extended keys whole and other letters.
        p.key_at(400_s, key::ctrl_left + "x" + key::f1 + "N");
        EXPECT_TRUE(p.run());
        EXPECT_EQ(p.s.PERSO, 1);
        EXPECT_EQ(p.s.GI, "n");
        const Screen& sc = p.w.con.screen();
        EXPECT_TRUE(ScreenHas(sc, 5, 62, "Tempo scaduto !!", 14, 1));
        EXPECT_TRUE(ScreenHas(sc, 5, 49, "00:00", 10, 1));
        EXPECT_TRUE(ScreenHas(sc, 7, 42, "******* Giochi ancora? (S/N) *******", 15, 1));
        // The time running out is said, once each, and the end and its question.
        const std::vector<std::string> said = p.w.backend.said;
        const std::vector<std::string> end_said(said.end() - 4, said.end());
        EXPECT_EQ(end_said,
                  (std::vector<std::string>{"Manca un minuto", "Mancano dieci secondi",
                                            "Tempo scaduto!", "Giochi ancora? S\x8D o no."}));
        EXPECT_EQ(std::count(said.begin(), said.end(), "Manca un minuto"), 1);
        EXPECT_EQ(p.w.backend.prompts.back().kind, Prompt::Kind::none);
        // Five minutes and 58 seconds after the first pass.
        Micros end = p.g.inizio - p.g.fase + 360_s;
        const SoundEvent* first = nullptr;
        int steps = 0;
        for (const SoundEvent& e : p.w.con.sounds()) {
            bool step =
                sou == 0 ? (!e.is_tune && e.length == ticks(4)) : (e.is_tune && e.tune == "P10");
            if (!step) continue;
            if (!first) first = &e;
            ++steps;
        }
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(steps, 10);
        EXPECT_GE(first->at, end);
        EXPECT_LT(first->at, end + testing_play::passes(2));
        if (sou == 0) {
            for (int f = 1000; f >= 100; f -= 100) EXPECT_EQ(p.tones(f), 1) << f;
        }
    }
}

TEST(GameClock, ResumedInTheLastMinuteTimesOutAfter58Seconds) {
    PlayWorld p;
    p.s.SALVA = 1;
    p.s.MIN = 0;
    p.start();
    p.key_at(p.sec(57), key::esc);
    EXPECT_FALSE(p.run());
    EXPECT_EQ(p.time_shown(), "00:03");
    PlayWorld q;
    q.s.SALVA = 1;
    q.s.MIN = 0;
    q.start();
    q.key_at(q.sec(61), "s");
    EXPECT_TRUE(q.run());
    EXPECT_TRUE(ScreenHas(q.w.con.screen(), 5, 62, "Tempo scaduto !!"));
    EXPECT_EQ(q.s.GI, "s");
}

TEST(GameClock, TemOfTheConfirmingPass) {
    struct Case {
        int e;
        int tem;
    } cases[] = {{300, 360}, {301, 401}, {30, 130}};
    for (const Case& c : cases) {
        PlayWorld p;
        for (int k = 2; k <= 18; ++k) p.s.UNC[k] = 1;
        p.s.PANU = 17;
        p.start();
        int r = 1, col = 1;
        std::string keys = testing_play::select_keys(r, col, word_place(1), 4, false);
        p.key_at(1_s, keys);
        p.key_at(p.sec(c.e), key::space);
        p.key_at(p.sec(c.e) + 30_s, "s");
        EXPECT_TRUE(p.run());
        EXPECT_EQ(p.s.PERSO, 0);
        EXPECT_EQ(p.s.GI, "s");
        EXPECT_EQ(p.s.TEM, c.tem) << c.e;
    }
}

TEST(GameClock, TracksMoveAsIfEveryPassRan) {
    // The loop sleeps between the passes that change the screen; the tracks must
    // read as if every pass had run. A key at pass k + 1/2 is taken by pass k or
    // k + 1, so the screen is the one after k - 1 or k passes.
    for (long k : {49L, 48L * 9 + 1, 48L * 19 + 2, 48L * 20 + 1, 48L * 37, 48L * 53 + 1,
                   48L * 54 + 1, 48L * 55 + 7, 48L * 130 + 1}) {
        PlayWorld p;
        p.start();
        p.key_at(testing_play::passes(static_cast<double>(k) + 0.5), key::esc);
        EXPECT_FALSE(p.run());
        std::string got = p.w.text(1, 1, 38) + "|" + p.w.text(7, 42, 36);
        PlayWorld ref;
        build_play_screen(ref.g);
        std::string want[2];
        for (long i = 1; i <= k; ++i) {
            scroll_draw(ref.g, scroll_tick(ref.g));
            if (i >= k - 1) want[i - (k - 1)] = ref.w.text(1, 1, 38) + "|" + ref.w.text(7, 42, 36);
        }
        EXPECT_TRUE(got == want[0] || got == want[1]) << k << "\n"
                                                      << got << "\n"
                                                      << want[0] << "\n"
                                                      << want[1];
    }
}

TEST(GameClock, IdleLoopWakesOnlyForScrollStepsAndSeconds) {
    PlayWorld p;
    p.start();
    long before = p.w.backend.presents();
    p.key_at(20_s, key::esc);
    EXPECT_FALSE(p.run());
    // Each wake presents twice (the wait and the poll): ten steps and one second.
    double per_second = static_cast<double>(p.w.backend.presents() - before) / 20 / 2;
    EXPECT_LE(per_second, 11.5);
    EXPECT_GE(per_second, 10);
}

TEST(GameClock, WholeGamePlayedToCompletion) {
    PlayWorld p;
    p.start();
    int r = 1, c = 1;
    std::string keys;
    for (int k = 1; k <= 18; ++k) {
        keys += testing_play::select_keys(r, c, word_place(k), len(testing_play::kWords[k]));
    }
    // One key every half second: the keyboard queue holds only 15.
    Micros t = 1_s;
    for (const QueuedKey& k : split_keys(keys)) {
        p.key_at(t, k.code);
        t += 500_ms;
    }
    p.key_at(t + 200_s, "x");
    p.key_at(t + 201_s, "N");
    EXPECT_TRUE(p.run());
    EXPECT_EQ(p.s.PERSO, 0);
    EXPECT_EQ(p.s.GI, "n");
    EXPECT_EQ(p.s.PANU, 18);
    EXPECT_EQ(p.s.NNN, 18);
    const Screen& sc = p.w.con.screen();
    EXPECT_TRUE(ScreenHas(sc, 5, 62, "Lista completata", 15, 1));
    EXPECT_TRUE(ScreenHas(sc, 7, 42, "******* Giochi Ancora? (S/N) *******", 15, 1));
    for (int k = 1; k <= 18; ++k) {
        EXPECT_EQ(p.s.UNC[k], 1) << k;
        EXPECT_EQ(p.s.PARMEM[k], testing_play::kWords[k]);
        testing_play::Place pl = word_place(k);
        int n = len(testing_play::kWords[k]);
        for (int i = 0; i < n; ++i) {
            int row = pl.row, col = pl.col + kStepCol[pl.code] * i;
            EXPECT_EQ(p.s.CUL[row][col], 2);
            EXPECT_TRUE(ScreenHas(sc, row + 2, 2 * col + 1, p.s.RI[row][col], 7, 1)) << k;
        }
    }
    EXPECT_TRUE(ScreenHas(sc, 11, 44, "CASA", 8, 1));
    EXPECT_TRUE(ScreenHas(sc, 22, 66, "MERAVIGLIOSO", 8, 1));
    int pairs = 0;
    for (const SoundEvent& e : p.w.con.sounds())
        pairs += (!e.is_tune && e.length == ticks(1.5)) ? 1 : 0;
    EXPECT_EQ(pairs, 49);
    std::string shown = p.time_shown();
    EXPECT_EQ(p.s.TEM, tem_of_shown(shown, 10)) << shown;
}

}  // namespace
}  // namespace tp
