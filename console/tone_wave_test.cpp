#include "console/tone_wave.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// A square wave at the one level, its pitch in its periods, faded at both ends.
TEST(ToneWave, SquareAtOneLevelWithFadedEnds) {
    const int rate = 48000;
    const long n = rate / 10;  // 0.1 s
    for (int freq : {60, 440, 1000, 4900}) {
        int changes = 0;
        const long fade = static_cast<long>(kToneFadeSeconds * rate);
        for (long i = 0; i < n; ++i) {
            const double v = tone_wave(i, n, freq, rate);
            ASSERT_LE(v, kToneLevel) << freq;
            ASSERT_GE(v, -kToneLevel) << freq;
            if (i >= fade && i < n - fade) {
                ASSERT_TRUE(v == kToneLevel || v == -kToneLevel) << freq << " at " << i;
            }
            if (i > 0 && (v > 0) != (tone_wave(i - 1, n, freq, rate) > 0)) ++changes;
        }
        EXPECT_NEAR(changes / 2.0 / 0.1, freq, 10) << freq;
        EXPECT_LT(tone_wave(0, n, freq, rate), kToneLevel / 50);
        EXPECT_GT(tone_wave(n - 1, n, freq, rate), -kToneLevel / 50);
    }
    EXPECT_EQ(kToneLevel, 0.1);
}

}  // namespace
}  // namespace tp
