#pragma once
// What a console needs from the machine. Two worlds implement it: the terminal with
// ALSA (real_backend), and the fake one of the tests (test_world).

#include <deque>

namespace tp {

class Screen;

class Backend {
public:
    virtual ~Backend() = default;
    // Monotonic seconds.
    virtual double now() = 0;
    // Seconds since local midnight, full precision.
    virtual double wall_seconds() = 0;
    // Moves the key codes that have arrived into the queue, without waiting.
    virtual void collect_keys(std::deque<char>& queue) = 0;
    // Sleeps until the monotonic time `until` or until a key arrives (collected).
    virtual void wait(double until, std::deque<char>& queue) = 0;
    // Copies the screen out; called whenever the game polls, waits or sounds.
    virtual void present(const Screen& screen) = 0;
    // Sounds freq Hz (0 = silence) for exactly `seconds` and returns when it is over.
    virtual void sound(int freq, double seconds) = 0;
    // The player cannot see the screen (the window is too small for it); wait() returns
    // when this changes.
    virtual bool hidden() { return false; }
};

}  // namespace tp
