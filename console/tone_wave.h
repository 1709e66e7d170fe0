#pragma once
// The one sound of the game's tones, in both editions: a square wave, as a PC speaker
// gives, at one tenth of full scale. A square wave keeps all its power at its peak, so
// it sounds as loud as a sine of about half again its amplitude: a tenth is plainly
// heard and never hurts, in headphones too. The terminal makes its samples with
// tone_wave(); the page's oscillator is a square wave at kToneLevel (tables.js).

#include <cstdint>

namespace tp {

inline constexpr double kToneLevel = 0.1;  // of full scale
// The ends fade in and out over this long, so that tones join without clicks.
inline constexpr double kToneFadeSeconds = 0.004;

// Sample i of n of a tone of `freq` Hz at `rate` samples a second, from -kToneLevel to
// kToneLevel: the first half of each period high, the second low, the ends faded.
constexpr double tone_wave(long i, long n, int freq, int rate) {
    const long fade = static_cast<long>(kToneFadeSeconds * rate) < n / 2
                          ? static_cast<long>(kToneFadeSeconds * rate)
                          : n / 2;
    const long edge = i < n - 1 - i ? i : n - 1 - i;
    const double env =
        edge < fade ? (static_cast<double>(edge) + 0.5) / static_cast<double>(fade) : 1.0;
    const bool high = (2 * static_cast<int64_t>(i) * freq / rate) % 2 == 0;
    return (high ? kToneLevel : -kToneLevel) * env;
}

}  // namespace tp
