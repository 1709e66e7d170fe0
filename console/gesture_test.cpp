#include "console/gesture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyqueue.h"

namespace tp {
namespace {

// The mouse event of a key code as the console reads it.
MouseEvent event_of(const std::string& code) {
    std::vector<QueuedKey> keys = split_keys(code);
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_TRUE(!keys.empty() && keys[0].is_mouse);
    return keys.empty() ? MouseEvent{} : keys[0].mouse;
}

struct Click {
    bool right;
    int row, col;
    Micros at;
};

TEST(Gesture, ClicksAndDoubleClicks) {
    struct Case {
        const char* what;
        std::vector<Click> clicks;
        std::vector<bool> twice;  // per click
    } cases[] = {
        {"one click", {{false, 5, 7, 0_ms}}, {false}},
        {"two on a cell, soon", {{false, 5, 7, 0_ms}, {false, 5, 7, 400_ms}}, {false, true}},
        {"a third starts afresh",
         {{false, 5, 7, 0_ms}, {false, 5, 7, 100_ms}, {false, 5, 7, 200_ms}},
         {false, true, false}},
        {"too late", {{false, 5, 7, 0_ms}, {false, 5, 7, 401_ms}}, {false, false}},
        {"another cell", {{false, 5, 7, 0_ms}, {false, 5, 8, 100_ms}}, {false, false}},
        {"another button", {{true, 5, 7, 0_ms}, {false, 5, 7, 100_ms}}, {false, false}},
        {"two right clicks", {{true, 5, 7, 0_ms}, {true, 5, 7, 100_ms}}, {false, true}},
    };
    for (const Case& c : cases) {
        Gesture g;
        for (size_t i = 0; i < c.clicks.size(); ++i) {
            const Click& k = c.clicks[i];
            g.press(k.right, k.row, k.col, k.at);
            MouseEvent e = event_of(g.release(k.row, k.col, k.at));
            EXPECT_EQ(e.twice, c.twice[i]) << c.what << ", click " << i;
            EXPECT_EQ(e.right, k.right) << c.what;
            EXPECT_EQ(e.row, k.row) << c.what;
            EXPECT_EQ(e.col, k.col) << c.what;
            EXPECT_TRUE(e.path.empty()) << c.what;
        }
    }
}

TEST(Gesture, DragKeepsEachNewCellInOrderWithTheReleaseLast) {
    Gesture g;
    g.press(false, 3, 3, 0_ms);
    g.move(3, 3);  // the cell pressed: not a step
    g.move(4, 5);
    g.move(4, 5);  // the same cell again: not a step either
    g.move(5, 7);
    MouseEvent e = event_of(g.release(6, 9, 10_ms));
    EXPECT_EQ(e.row, 3);
    EXPECT_EQ(e.col, 3);
    EXPECT_FALSE(e.twice);
    EXPECT_FALSE(e.wandered);
    EXPECT_EQ(e.path, (std::vector<std::pair<int, int>>{{4, 5}, {5, 7}, {6, 9}}));
}

TEST(Gesture, ALongDragWandersAndKeepsTheFirstCells) {
    Gesture g;
    g.press(false, 1, 1, 0_ms);
    for (int i = 0; i < 70; ++i) g.move(1 + i % 2, 2 + i % 70);
    MouseEvent e = event_of(g.release(25, 80, 0_ms));
    EXPECT_TRUE(e.wandered);
    EXPECT_EQ(e.path.size(), kMaxDragCells);
    EXPECT_EQ(e.path.front(), std::make_pair(1, 2));
}

TEST(Gesture, NothingWithoutAPressAndOffTheConsoleIsZero) {
    Gesture g;
    g.move(2, 2);
    EXPECT_EQ(g.release(2, 2, 0_ms), "");
    g.press(false, 0, 0, 0_ms);  // pressed beside the console
    MouseEvent e = event_of(g.release(0, 0, 0_ms));
    EXPECT_EQ(e.row, 0);
    EXPECT_EQ(e.col, 0);
    // The release was the gesture's end: a second one gives nothing.
    EXPECT_EQ(g.release(0, 0, 1_ms), "");
}

// A release the gesture never saw (the pointer left the window, a report went
// missing): the next press ends the first gesture where it was, as a release there
// would have, and starts its own. Both editions feed this one machine.
TEST(Gesture, APressAfterALostReleaseEndsTheFirstGestureOnItsLastCell) {
    Gesture g;
    EXPECT_EQ(g.press(false, 3, 3, 0_ms), "");
    g.move(3, 4);
    MouseEvent lost = event_of(g.press(false, 9, 9, 50_ms));
    EXPECT_EQ(lost.row, 3);
    EXPECT_EQ(lost.col, 3);
    EXPECT_EQ(lost.path, (std::vector<std::pair<int, int>>{{3, 4}}));
    MouseEvent e = event_of(g.release(9, 9, 60_ms));
    EXPECT_EQ(e.row, 9);
    EXPECT_TRUE(e.path.empty());
    // A lost click still counts towards a double click, as a released one does.
    g.press(true, 2, 2, 100_ms);
    event_of(g.press(true, 2, 2, 200_ms));
    EXPECT_TRUE(event_of(g.release(2, 2, 250_ms)).twice);
}

}  // namespace
}  // namespace tp
