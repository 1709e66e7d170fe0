#pragma once
// The step times of the animated screens, run on a Pace: each step is due one slice
// after the last; the process sleeps until then, and a key cuts the sleep short.

#include "console/micros.h"
#include "console/pace.h"

namespace tp::pace {

constexpr Micros intro_step = 30_ms;  // the running asterisks of the intro
constexpr Micros sweep_step = 3_ms;   // one letter of a title sweep
constexpr Micros idle_pass = 20_ms;   // a title-loop pass between sweeps

}  // namespace tp::pace
