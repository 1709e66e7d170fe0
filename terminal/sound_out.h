#pragma once
// PCM tones on ALSA's default device; the library is loaded with the first tone.

#include <cstdint>
#include <vector>

#include "console/micros.h"

namespace tp {

constexpr int kSampleRate = 48000;

// `n` samples of a sine of `freq` Hz with short fades at both ends, so tones join
// without clicks; silence for 0 or a pitch the rate cannot carry.
std::vector<int16_t> synth_tone(int freq, long n, int rate = kSampleRate);

// When the sound ends, on the monotonic clock, never the device's: a tone that
// follows the last one closely starts at its end, so a tune takes exactly the sum of
// its notes; after a gap it starts now.
class SoundClock {
public:
    static constexpr Micros kJoin = 30_ms;
    // Books a tone of `length` asked for at `now`; returns the time it is over.
    Micros book(Micros now, Micros length) {
        if (!booked_ || now > end_ + kJoin) end_ = now;
        booked_ = true;
        end_ += length;
        return end_;
    }

private:
    bool booked_ = false;
    Micros end_;
};

// The default playback device, opened without waiting and written without blocking.
class SoundOut {
public:
    SoundOut() = default;
    ~SoundOut() { close(); }
    SoundOut(const SoundOut&) = delete;
    SoundOut& operator=(const SoundOut&) = delete;

    // False when there is no usable device or no sound library; the game is silent then.
    bool open();
    bool is_open() const { return pcm_ != nullptr; }
    // Writes what fits now; returns the samples taken, or -1 when the device failed
    // for good (it is closed then).
    long write_some(const int16_t* samples, long n);
    // Lets what is queued play out, then closes.
    void close();

private:
    void* pcm_ = nullptr;  // snd_pcm_t
    int failures_ = 0;     // writes failed in a row
};

}  // namespace tp
