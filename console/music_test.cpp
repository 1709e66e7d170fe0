#include "console/music.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

double total(const std::vector<ToneStep>& steps) {
    double t = 0;
    for (const auto& s : steps) t += s.seconds;
    return t;
}

TEST(Music, PauseLengths) {
    struct Case {
        const char* tune;
        double seconds;
    } cases[] = {{"P1", 2},   {"P2", 1},     {"P10", 0.2}, {"P20", 0.1}, {"P1P30", 2 + 1.0 / 15},
                 {"P1P1", 4}, {"p4.", 0.75}, {" p 2 ", 1}};
    for (const Case& c : cases) {
        MusicState st;
        auto steps = parse_tune(c.tune, st);
        EXPECT_NEAR(total(steps), c.seconds, 1e-9) << c.tune;
        for (const auto& s : steps) EXPECT_EQ(s.freq, 0) << c.tune;
    }
}

TEST(Music, NotesSoundSevenEighths) {
    MusicState st;
    auto steps = parse_tune("O4AP2", st);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].freq, 1760);
    EXPECT_NEAR(steps[0].seconds, 0.5 * 7 / 8, 1e-9);
    EXPECT_EQ(steps[1].freq, 0);
    EXPECT_NEAR(steps[1].seconds, 0.5 / 8, 1e-9);
    EXPECT_NEAR(steps[2].seconds, 1, 1e-9);
}

TEST(Music, Frequencies) {
    EXPECT_EQ(note_frequency(6, 0), 4186);
    EXPECT_EQ(note_frequency(4, 9), 1760);
    EXPECT_EQ(note_frequency(3, 9), 880);
    EXPECT_EQ(note_frequency(2, 0), 262);
    EXPECT_EQ(note_frequency(2, 9), 440);
    MusicState st;
    auto steps = parse_tune("o2c#d-e+b-", st);
    EXPECT_EQ(steps[0].freq, note_frequency(2, 1));
    EXPECT_EQ(steps[2].freq, note_frequency(2, 1));
    EXPECT_EQ(steps[4].freq, note_frequency(2, 5));
    EXPECT_EQ(steps[6].freq, note_frequency(2, 10));
}

TEST(Music, StateCarriesBetweenTunes) {
    MusicState st;
    EXPECT_TRUE(parse_tune("l30", st).empty());
    auto steps = parse_tune("o5a", st);
    EXPECT_EQ(steps[0].freq, 3520);
    EXPECT_NEAR(total(steps), 1.0 / 15, 1e-9);
    EXPECT_EQ(st.octave, 5);
    EXPECT_NEAR(total(parse_tune("L50C", st)), 0.04, 1e-9);
    EXPECT_NEAR(total(parse_tune("C8.", st)), 0.375, 1e-9);  // own length and a dot
}

TEST(Music, OctaveLimits) {
    MusicState st;
    parse_tune("O0<", st);
    EXPECT_EQ(st.octave, 0);
    parse_tune("O6>", st);
    EXPECT_EQ(st.octave, 6);
    parse_tune("O3>>", st);
    EXPECT_EQ(st.octave, 5);
    parse_tune("O9", st);
    EXPECT_EQ(st.octave, 6);
}

TEST(Music, TempoAndJunk) {
    MusicState st;
    EXPECT_NEAR(total(parse_tune("T240P4", st)), 0.25, 1e-9);
    EXPECT_EQ(st.tempo, 240);
    MusicState st2;
    EXPECT_NO_THROW(parse_tune("zz#9!L0P0T9999O", st2));
    EXPECT_EQ(st2.length, 1);
}

}  // namespace
}  // namespace tp
