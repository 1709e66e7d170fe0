/*
 * Checks parse_tune and note_frequency on short tunes, comparing lengths to the exact microsecond.
 * A fresh MusicState means octave 4, quarter notes, tempo 120 and 7/8 of a note sounding; where a
 * test passes the same state again, each tune builds on the one before.
 */
#include "console/music.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

Micros total(const std::vector<ToneStep>& steps) {
    Micros t;
    for (const auto& s : steps) t += s.length;
    return t;
}

TEST(Music, PauseLengths) {
    struct Case {
        const char* tune = nullptr;
        Micros length;
    } cases[] = {{"P1", 2_s},
                 {"P2", 1_s},
                 {"P10", 200_ms},
                 {"P20", 100_ms},
                 {"P1P30", 2_s + Micros(66667)},  // to the microsecond
                 {"P1P1", 4_s},
                 {"p4.", 750_ms},
                 {" p 2 ", 1_s}};
    for (const Case& c : cases) {
        // A new state for each case, so the pauses are all timed at tempo 120, where a whole note
        // lasts 2 s. P30 is 66666.67 microseconds, rounded up.
        MusicState st;
        auto steps = parse_tune(c.tune, st);
        EXPECT_EQ(total(steps), c.length) << c.tune;
        for (const auto& s : steps) EXPECT_EQ(s.freq, 0) << c.tune;
    }
}

TEST(Music, NotesSoundSevenEighths) {
    MusicState st;
    auto steps = parse_tune("O4AP2", st);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].freq, 1760);
    EXPECT_EQ(steps[0].length, 437500_us);  // 7/8 of half a second
    EXPECT_EQ(steps[1].freq, 0);
    EXPECT_EQ(steps[1].length, 62500_us);
    EXPECT_EQ(steps[2].length, 1_s);
}

TEST(Music, Frequencies) {
    EXPECT_EQ(note_frequency(6, 0), 4186);
    EXPECT_EQ(note_frequency(4, 9), 1760);
    EXPECT_EQ(note_frequency(3, 9), 880);
    EXPECT_EQ(note_frequency(2, 0), 262);
    EXPECT_EQ(note_frequency(2, 9), 440);
    MusicState st;
    auto steps = parse_tune("o2c#d-e+b-", st);
    // A note gives two steps here, sounding then silent, so the notes stand at even indexes. D- is
    // the same semitone as C#, and E+ is F.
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
    // The whole note length is 66666.67 microseconds; its parts round to 58333 and 8333, one less
    // in sum than the 66667 of rounding it whole.
    EXPECT_EQ(total(steps), 58333_us + 8333_us);  // a 15th of a second, each part rounded
    EXPECT_EQ(st.octave, 5);
    EXPECT_EQ(total(parse_tune("L50C", st)), 40_ms);
    EXPECT_EQ(total(parse_tune("C8.", st)), 375_ms);  // own length and a dot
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
    EXPECT_EQ(total(parse_tune("T240P4", st)), 250_ms);
    EXPECT_EQ(st.tempo, 240);
    MusicState st2;
    // Unknown characters are skipped, L0 and P0 count as 1, T9999 stops at 255, and the O without
    // digits leaves the octave alone.
    EXPECT_NO_THROW(parse_tune("zz#9!L0P0T9999O", st2));
    EXPECT_EQ(st2.length, 1);
    // Dots without end make a note longer than any clock counts: it stops at a day.
    MusicState st3;
    EXPECT_EQ(total(parse_tune("P1" + std::string(200, '.'), st3)), 86400_s);
    EXPECT_EQ(total(parse_tune("C" + std::string(200, '.'), st3)), 2 * 86400_s);  // each part
}

}  // namespace
}  // namespace tp
