#include "terminal/sound_out.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tp {
namespace {

TEST(SoundOut, ToneHasItsPitchAndFadesAtBothEnds) {
    for (int freq : {262, 880, 1760, 4186}) {
        const long n = kSampleRate / 10;  // 0.1 s
        auto s = synth_tone(freq, n);
        ASSERT_EQ(static_cast<long>(s.size()), n);
        int crossings = 0;
        int peak = 0;
        for (long i = 1; i < n; ++i) {
            if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
            peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        }
        EXPECT_NEAR(crossings / 2.0 / 0.1, freq, freq * 0.02 + 10) << freq;
        EXPECT_GT(peak, 8000);
        // No step at the joins: the first and last samples are nearly silent.
        EXPECT_LT(std::abs(static_cast<int>(s.front())), 300) << freq;
        EXPECT_LT(std::abs(static_cast<int>(s.back())), 300) << freq;
    }
}

TEST(SoundOut, SilenceForPausesAndPitchesTooHigh) {
    for (int freq : {0, 24000, 32767}) {
        auto s = synth_tone(freq, 480);
        ASSERT_EQ(s.size(), 480u);
        for (int16_t v : s) ASSERT_EQ(v, 0) << freq;
    }
    EXPECT_TRUE(synth_tone(440, 0).empty());
    EXPECT_EQ(synth_tone(440, 3).size(), 3u);  // shorter than a fade
}

TEST(SoundOut, TonesTakeTheirTimeFromTheClockNotTheDevice) {
    SoundClock clock;
    EXPECT_EQ(clock.book(10_s, 500_ms), 10_s + 500_ms);
    // The next note asked for a little late still starts at the end of the last one,
    // so a tune of many notes loses nothing to the time spent between them.
    Micros end = 10_s + 500_ms;
    for (int i = 0; i < 100; ++i) end = clock.book(end + 2_ms, 62500_us);
    EXPECT_EQ(end, 10_s + 500_ms + 100 * 62500_us);
    // After a pause longer than the join, a tone starts when it is asked for.
    EXPECT_EQ(clock.book(end + 1_s, 250_ms), end + 1_s + 250_ms);
}

}  // namespace
}  // namespace tp
