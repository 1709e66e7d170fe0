#include "console/pace.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "test_world/test_world.h"

namespace tp {
namespace {

// The play loop's beat: 480 passes a second, a pass 2083 1/3 microseconds.
constexpr std::int64_t kPasses = 480;

TEST(Pace, StepsFallOnWholeMicrosecondsWithoutDrift) {
    TestWorld w;
    w.backend.advance(7_s);
    Pace p(w.con, 1_s, kPasses);
    const Micros t0 = 7_s;
    struct Case {
        std::int64_t k = 0;
        Micros due;  // after t0: k * 2083 1/3, rounded up
    } cases[] = {{0, 0_us},    {1, 2084_us}, {2, 4167_us},
                 {3, 6250_us}, {480, 1_s},   {std::int64_t{48} * 10 * 3600, 3600_s}};
    for (const Case& c : cases) {
        EXPECT_EQ(p.due(c.k), t0 + c.due) << c.k;
        // On its deadline a step is due, a microsecond before it is not.
        EXPECT_EQ(p.late(t0 + c.due), c.k) << c.k;
        if (c.k > 0) {
            EXPECT_EQ(p.late(t0 + c.due - 1_us), c.k - 1) << c.k;
        }
        // The fewest steps that reach a time: exactly the one due then, one more just after.
        EXPECT_EQ(p.steps_to(t0 + c.due), c.k) << c.k;
        EXPECT_EQ(p.steps_to(t0 + c.due + 1_us), c.k + 1) << c.k;
    }
    EXPECT_EQ(p.late(t0 - 1_s), 0);
    // Taking steps moves the count, not the beat.
    p.take(479);
    EXPECT_EQ(p.due(1), t0 + 1_s);
    EXPECT_EQ(p.late(t0 + 1_s), 1);
    EXPECT_EQ(p.steps_to(t0 + 1_s + 1_us), 2);
}

TEST(Pace, AWaitEndsOnTheDeadlineWithExactlyThoseStepsDue) {
    TestWorld w;
    Pace p(w.con, 1_s, kPasses);
    for (std::int64_t k : {1, 49, 48, 7}) {
        EXPECT_FALSE(p.wait(k));
        EXPECT_EQ(w.con.now(), p.due(k));
        EXPECT_EQ(p.late(w.con.now()), k);
        p.take(k);
    }
    // A key cuts the wait short.
    w.keys("x", 1_ms);
    EXPECT_TRUE(p.wait(480));
    EXPECT_EQ(p.late(w.con.now()), 0);
}

TEST(Pace, CatchUpKeepsTheBeatWithinTheSlackAndStartsAgainAfterAStall) {
    TestWorld w;
    Pace p(w.con, 1_s, kPasses);
    const Micros half = 1_s / (2 * kPasses);  // 1041 microseconds
    p.take(10);
    Micros due = p.due(0);
    p.catch_up(due + half, half);  // a pass that ran a little long keeps its beat
    EXPECT_EQ(p.due(0), due);
    EXPECT_EQ(p.due(1), due + 2083_us);
    // Held for long (a tune): the beat starts again where the hold ended, and the
    // passes the hold covered are not due any more.
    const Micros end = due + half + 1_us + 3_s;
    p.catch_up(end, half);
    EXPECT_EQ(p.due(0), end);
    EXPECT_EQ(p.late(end), 0);
    EXPECT_EQ(p.due(1), end + 2084_us);
}

TEST(Pace, AnimationStepsRunInFrameBatchesAndAfterAStallStartAfresh) {
    // A slice shorter than a frame sleeps only when its step is more than a frame ahead:
    // exactly a frame ahead it runs at once.
    {
        TestWorld w;
        Pace p(w.con);
        p.idle(kFrame);
        p.step(3_ms);
        EXPECT_EQ(w.con.now(), 0_us);
        p.step(3_ms);  // a frame and 3 ms ahead: sleeps until it is due
        EXPECT_EQ(w.con.now(), kFrame + 3_ms);
    }
    // A slice of a frame or more sleeps for any step ahead, even by a microsecond.
    {
        TestWorld w;
        Pace p(w.con);
        p.idle(1_us);
        p.step(30_ms);
        EXPECT_EQ(w.con.now(), 1_us);
    }
    // Behind by up to kBlink, the steps due run back to back to catch up; behind by
    // more, the first runs at once and the beat starts from there.
    struct Case {
        Micros stall;
        int at_once = 0;  // steps run before the clock moves
    } cases[] = {{Pace::kBlink, 4}, {Pace::kBlink + 1_us, 1}};
    for (const Case& c : cases) {
        TestWorld w;
        Pace p(w.con);
        w.backend.advance(c.stall);
        int n = 0;
        while (w.con.now() == c.stall) {
            p.step(30_ms);
            ++n;
        }
        EXPECT_EQ(n - 1, c.at_once) << c.stall.count();
        EXPECT_EQ(w.con.now(), c.at_once == 1 ? c.stall + 30_ms : 120_ms) << c.stall.count();
    }
}

}  // namespace
}  // namespace tp
