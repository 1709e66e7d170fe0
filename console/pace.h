#pragma once
// The one pacing of the game's loops: a steady beat of steps on the monotonic clock.
// `count` steps share each `span` evenly; a step is due on the first whole microsecond
// at or after its exact time, so the beat never drifts however long it runs, and a
// wake-up on a step's deadline finds exactly that step due. The loop that owns a pace
// decides what each step does: run it, count it off, or let it go by.

#include <cstdint>

#include "console/micros.h"

namespace tp {

class Console;

class Pace {
public:
    // The beat starts now: the step taken last was due now.
    explicit Pace(Console& con, Micros span = 1_us, std::int64_t count = 1);

    // When the k-th step after the last one taken is due (k = 0: the last one taken).
    Micros due(std::int64_t k = 1) const;
    // The steps due by t and not taken yet.
    std::int64_t late(Micros t) const;
    // The fewest steps after the last one taken that reach t: the first of them due
    // at t or later.
    std::int64_t steps_to(Micros t) const;
    void take(std::int64_t k = 1) { taken_ += k; }
    // Catch-up: when t is more than `slack` past the last step taken, the loop was
    // held (a tone, a question) and the beat starts again at t; the steps it missed
    // are let go. Within the slack the beat keeps its time and its late steps.
    void catch_up(Micros t, Micros slack);
    // Sleeps until the k-th step after the last one taken is due; a key cuts the
    // sleep short. True when a key is waiting.
    bool wait(std::int64_t k = 1);

    // The animations, on a pace of microsecond steps. A step of `slice`: sleeps until
    // it is due and books the next one. A step shorter than a frame sleeps only when
    // more than a frame ahead, so such steps run in batches, one wake-up a frame: each
    // still polls the keyboard, and no terminal could show them apart. Behind by more
    // than kBlink (a question, a tone) it starts afresh from now.
    static constexpr Micros kBlink = 100_ms;
    void step(Micros slice);
    // A step that changes nothing on the screen: counted off, never slept alone.
    void idle(Micros slice) { take(units(slice)); }

private:
    std::int64_t units(Micros slice) const { return slice.count() * count_ / span_.count(); }

    Console& con_;
    Micros span_;
    std::int64_t count_;
    Micros start_;
    std::int64_t taken_ = 0;  // steps taken since start_
};

}  // namespace tp
