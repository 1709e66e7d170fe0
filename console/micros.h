#pragma once
// Time in whole microseconds: a moment of the monotonic clock, or a span of it.
// Pacing counts in these and nothing finer, so no deadline needs a rounding margin.

#include <compare>
#include <cstdint>
#include <limits>

namespace tp {

class Micros {
public:
    constexpr Micros() = default;
    constexpr explicit Micros(std::int64_t us) : us_(us) {}
    constexpr std::int64_t count() const { return us_; }

    // Later than any moment the game lives to see: a wait with no deadline.
    static constexpr Micros never() { return Micros(std::numeric_limits<std::int64_t>::max()); }

    constexpr Micros& operator+=(Micros d) {
        us_ += d.us_;
        return *this;
    }
    constexpr Micros& operator-=(Micros d) {
        us_ -= d.us_;
        return *this;
    }
    friend constexpr Micros operator+(Micros a, Micros b) { return a += b; }
    friend constexpr Micros operator-(Micros a, Micros b) { return a -= b; }
    friend constexpr Micros operator*(Micros a, std::int64_t k) { return Micros(a.us_ * k); }
    friend constexpr Micros operator*(std::int64_t k, Micros a) { return Micros(a.us_ * k); }
    friend constexpr Micros operator/(Micros a, std::int64_t k) { return Micros(a.us_ / k); }
    // Whole spans of b in a, rounded down (a >= 0, b > 0).
    friend constexpr std::int64_t operator/(Micros a, Micros b) { return a.us_ / b.us_; }
    friend constexpr Micros operator%(Micros a, Micros b) { return Micros(a.us_ % b.us_); }
    // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 sees a 0 in the defaulted <=>
    friend constexpr auto operator<=>(Micros, Micros) = default;

private:
    std::int64_t us_ = 0;
};

constexpr Micros operator""_us(unsigned long long n) {
    return Micros(static_cast<std::int64_t>(n));
}
constexpr Micros operator""_ms(unsigned long long n) {
    return Micros(static_cast<std::int64_t>(n) * 1000);
}
constexpr Micros operator""_s(unsigned long long n) {
    return Micros(static_cast<std::int64_t>(n) * 1000000);
}

// A terminal's frame: what is drawn within one looks the same as drawn at once.
constexpr Micros kFrame = 1_s / 60;

// The PC timer's ticks a second: the unit of a tone's length and of timer().
constexpr double kTicksPerSecond = 18.2;

// A tone's length given in ticks, to the microsecond.
consteval Micros ticks(double t) {
    const double us = t * 1000000 / kTicksPerSecond;
    const auto whole = static_cast<std::int64_t>(us);
    return Micros(us - static_cast<double>(whole) >= 0.5 ? whole + 1 : whole);
}

}  // namespace tp
