#pragma once
// Fixed-step pacing for the animated screens: each step is due one slice after the
// last; the process sleeps until then, and a key cuts the sleep short.

#include "console/console.h"

namespace tp {

// Step times of the animations (seconds).
namespace pace {
constexpr double intro_step = 0.03;   // the running asterisks of the intro
constexpr double sweep_step = 0.003;  // one letter of a title sweep
constexpr double idle_pass = 0.02;    // a title-loop pass between sweeps
}  // namespace pace

class Pace {
    static constexpr double kFrame = 1.0 / 60;

public:
    explicit Pace(Console& con) : con_(con), next_(con.now()) {}

    // Sleeps until the next step is due, then books the one after it.
    void step(double slice) {
        double now = con_.now();
        // Behind by more than a blink (a question, a tone): start afresh from now.
        if (next_ < now - 0.1) {
            next_ = now;
        }
        // Steps shorter than a frame run in batches, one wake-up a frame: each still
        // polls the keyboard once, and no terminal could show them apart.
        double early = slice < kFrame ? kFrame : 0;
        if (next_ - now > early) {
            con_.wait_until(next_);
        }
        next_ += slice;
    }
    // A step that changes nothing on the screen: counted off, never slept alone.
    void idle(double slice) { next_ += slice; }

private:
    Console& con_;
    double next_;
};

}  // namespace tp
