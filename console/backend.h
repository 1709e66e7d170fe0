#pragma once
// What a console needs from the machine. Two worlds implement it: the terminal with
// ALSA (real_backend), and the fake one of the tests (test_world).

#include <deque>

#include "console/micros.h"

namespace tp {

class Screen;

class Backend {
public:
    virtual ~Backend() = default;
    // The monotonic clock.
    virtual Micros now() = 0;
    // The time of day: the time since local midnight.
    virtual Micros wall_clock() = 0;
    // Moves the key codes that have arrived into the queue, without waiting.
    virtual void collect_keys(std::deque<char>& queue) = 0;
    // Sleeps until the monotonic time `until` or until a key arrives (collected).
    virtual void wait(Micros until, std::deque<char>& queue) = 0;
    // Copies the screen out; called whenever the game polls, waits or sounds.
    virtual void present(const Screen& screen) = 0;
    // Sounds freq Hz (0 = silence) for exactly `length` and returns when it is over.
    virtual void sound(int freq, Micros length) = 0;
    // The player cannot see the screen (the window is too small for it); wait() returns
    // when this changes.
    virtual bool hidden() { return false; }
};

}  // namespace tp
