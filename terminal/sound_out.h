#pragma once
// PCM tones on ALSA's default device; the library is loaded with the first tone.

#include <cstdint>
#include <memory>
#include <vector>

#include "console/backend.h"
#include "console/micros.h"

namespace tp {

constexpr int kSampleRate = 48000;

// `n` samples of a tone of `freq` Hz (console/tone_wave.h: a square wave with short
// fades at both ends); silence for 0 or a pitch the rate cannot carry.
std::vector<int16_t> synth_tone(int freq, long n, int rate = kSampleRate);

// When the sound ends, on the monotonic clock, never the device's: a tone that
// follows the last one closely starts at its end, so a tune takes exactly the sum of
// its notes; after a gap it starts now.
class SoundClock {
public:
    // Books a tone of `length` asked for at `now`; returns the time it is over.
    Micros book(Micros now, Micros length) {
        end_ = tone_start(now, end_, !booked_);
        booked_ = true;
        end_ += length;
        return end_;
    }

private:
    bool booked_ = false;
    Micros end_;
};

// The default playback device, driven by a helper thread of its own: a device that
// never answers (ALSA's file plugin on a FIFO nobody reads) holds that thread, never
// the game, which then plays silent.
class SoundOut {
public:
    // How long the first tone waits for the device to open; later tones sound once
    // it has.
    static constexpr Micros kOpenWait = 300_ms;
    // How often the game hands more samples over while the helper's buffer is full (a
    // tone longer than it holds, or a device behind): a tone that fits is handed over
    // whole, and the game sleeps to its end.
    static constexpr Micros kRefill = 40_ms;

    SoundOut();
    ~SoundOut();
    SoundOut(const SoundOut&) = delete;
    SoundOut& operator=(const SoundOut&) = delete;

    // Starts opening the device and waits for it up to kOpenWait. False when there
    // is no usable device or no sound library, or it has not answered yet.
    bool open();
    bool is_open() const;
    // Hands over what the helper's buffer takes now, never waiting; returns the
    // samples taken, or -1 when the device failed for good (it is closed then).
    long write_some(const int16_t* samples, long n);
    // Lets what was handed over and what the device holds play out (a moment at
    // most), then closes. A helper stuck in the device is left to the end of the
    // program.
    void close();

    struct Shared;  // what the game and the helper share

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace tp
