#include "console/backend.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

// One join rule for both editions' tones: within kToneJoin of the last end, a tone
// starts at that end; later, when asked; the first one always when asked.
TEST(Backend, ToneJoinRule) {
    struct Case {
        Micros now, last_end;
        bool first = false;
        Micros start;
    } cases[] = {
        {1000_ms, 1000_ms, false, 1000_ms},  // on time
        {1030_ms, 1000_ms, false, 1000_ms},  // late by the most a join allows
        {1031_ms, 1000_ms, false, 1031_ms},  // a gap the game means
        {990_ms, 1000_ms, false, 1000_ms},   // asked before the last ended
        {10_ms, 0_ms, true, 10_ms},          // the first tone
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tone_start(c.now, c.last_end, c.first).count(), c.start.count())
            << c.now.count() << " after " << c.last_end.count();
    }
    EXPECT_EQ(kToneJoin, 30_ms);
}

// The headless backend: a wait answers Enter and moves the clock to its deadline, a
// wait with none a second on; tones take their length; nothing else moves it.
TEST(Backend, HeadlessClockAndKeys) {
    MemoryFiles files;
    HeadlessBackend b(files);
    std::deque<char> q;
    b.wait(5_s, q);
    EXPECT_EQ(b.now(), 5_s);
    b.wait(1_s, q);  // a deadline gone by: the clock never goes back
    EXPECT_EQ(b.now(), 5_s);
    b.wait(Micros::never(), q);
    EXPECT_EQ(b.now(), 6_s);
    b.sound(440, 250_ms);
    EXPECT_EQ(b.now(), 6250_ms);
    EXPECT_EQ(std::string(q.begin(), q.end()), "\r\r\r");
    EXPECT_EQ(&b.files(), &files);
    // Only the test world keeps the sounds: a run's list would grow for as long as it plays.
    Console con(b, ".");
    con.tone(440, 10_ms);
    con.play("P64");
    EXPECT_TRUE(con.sounds().empty());
    TestWorld w;
    w.con.tone(440, 10_ms);
    EXPECT_EQ(w.con.sounds().size(), 1U);
}

}  // namespace
}  // namespace tp
