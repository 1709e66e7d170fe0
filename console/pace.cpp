#include "console/pace.h"

#include <algorithm>

#include "console/console.h"

namespace tp {

Pace::Pace(Console& con, Micros span, std::int64_t count)
    : con_(con), span_(span), count_(count), start_(con.now()) {}

// Step n of the beat is due n * span / count after the start, rounded up.
Micros Pace::due(std::int64_t k) const {
    std::int64_t n = taken_ + k;
    return start_ + Micros((n * span_.count() + count_ - 1) / count_);
}

// The steps due by t are those with n * span / count <= t - start.
std::int64_t Pace::late(Micros t) const {
    std::int64_t d = (t - start_).count();
    if (d < 0) return 0;
    return std::max<std::int64_t>(0, d * count_ / span_.count() - taken_);
}

// Step n is due at t or later when n * span > (t - start - 1) * count.
std::int64_t Pace::steps_to(Micros t) const {
    std::int64_t d = (t - start_).count();
    std::int64_t n = d <= 0 ? 0 : (d - 1) * count_ / span_.count() + 1;
    return std::max<std::int64_t>(0, n - taken_);
}

void Pace::catch_up(Micros t, Micros slack) {
    if (t - due(0) <= slack) return;
    start_ = t;
    taken_ = 0;
}

bool Pace::wait(std::int64_t k) { return con_.wait_until(due(k)); }

void Pace::step(Micros slice) {
    Micros now = con_.now();
    catch_up(now, kBlink);
    Micros early = slice < kFrame ? kFrame : Micros();
    if (due(0) - now > early) con_.wait_until(due(0));
    take(units(slice));
}

}  // namespace tp
