// The mouse in play, in the test world: clicks and drags on the grid, the right
// button, and places that are no grid cells.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/keys.h"
#include "play/partita.h"
#include "test_world/play_fixture.h"
#include "test_world/screen_assert.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

using testing_play::PlayWorld;

// Screen place of grid cell (r, c).
int srow(int r) { return r + 2; }
int scol(int c) { return 2 * c + 1; }

// The screen cells a hand passes from grid cell (r0, c0) to (r1, c1) along a
// row: every column, gaps included.
std::vector<std::pair<int, int>> along_row(int r, int c0, int c1) {
    std::vector<std::pair<int, int>> path;
    for (int col = scol(c0) + 1; col <= scol(c1); ++col) path.emplace_back(srow(r), col);
    return path;
}

int marked(const Stato& s) {
    int n = 0;
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) n += s.CUL[r][c] == 1 ? 1 : 0;
    }
    return n;
}

TEST(MousePlay, ClickSelectsAsEnterWithoutSteppingOrTurning) {
    PlayWorld p;
    p.w.backend.idle_limit = 2_s;  // not on to the time-out
    p.start();
    p.key_at(100_ms, key::right);  // direction right, arrow shown
    p.key_at(200_ms, click(srow(2), scol(3)));
    p.run();
    EXPECT_EQ(p.g.NB, 2);
    EXPECT_EQ(p.g.NA, 3);  // not stepped on
    EXPECT_EQ(p.g.PJ, 1);
    EXPECT_TRUE(ScreenHas(p.w.con.screen(), 2, 42, chr(26), 15, 1));
    EXPECT_EQ(p.g.SOM, "A");
    EXPECT_EQ(p.s.CUL[2][3], 1);
    EXPECT_TRUE(ScreenHas(p.w.con.screen(), srow(2), scol(3), "A", 15, p.s.FR));
    EXPECT_EQ(p.tones(2000), 1);
    // The letter echo shows the selected cell under the cursor.
    EXPECT_TRUE(ScreenHas(p.w.con.screen(), 2, 77, "A", 12, 1));
}

TEST(MousePlay, ClicksFollowTheInLineRuleOfEnter) {
    PlayWorld p;
    p.w.backend.idle_limit = 2_s;  // not on to the time-out
    p.start();
    p.key_at(100_ms, click(srow(2), scol(2)));
    p.key_at(200_ms, click(srow(2), scol(2)));  // already selected: nothing, no tone
    p.key_at(300_ms, click(srow(4), scol(3)));  // out of line: the low tone
    p.run();
    EXPECT_EQ(p.g.SOM, "C");
    EXPECT_EQ(marked(p.s), 1);
    EXPECT_EQ(p.tones(2000), 1);
    EXPECT_EQ(p.tones(100), 1);
}

TEST(MousePlay, StraightDragSelectsItsCellsInOrderAndRightClickConfirms) {
    struct Case {
        const char* what;
        std::string gesture;
        std::string word;
        int end_r, end_c;
    } cases[] = {
        {"along a row", drag(srow(2), scol(2), along_row(2, 2, 5)), "CASA", 2, 5},
        {"released on the gap after the last letter",
         drag(srow(2), scol(2),
              [] {
                  auto p = along_row(2, 2, 5);
                  p.emplace_back(srow(2), scol(5) + 1);
                  return p;
              }()),
         "CASA", 2, 5},
        // ORSO up-right from (18, 14), the hand wobbling over the gaps and cells beside.
        {"along a diagonal",
         drag(srow(18), scol(14), {{19, 30}, {19, 31}, {18, 32}, {18, 33}, {17, 34}, {17, 35}}),
         "ORSO", 15, 17},
    };
    for (const Case& c : cases) {
        PlayWorld p;
        p.w.backend.idle_limit = 2_s;
        p.start();
        p.key_at(100_ms, c.gesture);
        p.key_at(1_s, click(10, 60, true));  // the right button, anywhere
        p.run();
        EXPECT_EQ(p.s.PANU, 1) << c.what;
        EXPECT_EQ(p.s.PARMEM[1], c.word) << c.what;
        EXPECT_EQ(p.g.NB, c.end_r) << c.what;
        EXPECT_EQ(p.g.NA, c.end_c) << c.what;
        EXPECT_EQ(p.tones(2000), 4) << c.what;  // one per letter, as Enter gives
        EXPECT_EQ(p.g.PJ, 0) << c.what;         // the direction stays as it was
    }
}

TEST(MousePlay, BentDragSelectsOnlyItsFirstCell) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> path;
    } cases[] = {
        // Right along row 2, then down to a cell on the first cell's diagonal.
        {"right then down",
         {{4, 6},
          {4, 7},
          {4, 8},
          {4, 9},
          {4, 10},
          {4, 11},
          {5, 11},
          {6, 11},
          {7, 11},
          {8, 11},
          {9, 11},
          {10, 11}}},
        {"to a cell out of line", {{4, 6}, {4, 7}, {4, 8}, {4, 9}, {5, 9}}},
        {"off the screen and back", {{4, 6}, {0, 0}, {4, 8}, {4, 9}}},
        {"ending where it began", {{4, 6}, {4, 7}, {4, 6}, {4, 5}}},
    };
    for (const Case& c : cases) {
        PlayWorld p;
        p.w.backend.idle_limit = 2_s;
        p.start();
        p.key_at(100_ms, drag(srow(2), scol(2), c.path));
        p.run();
        EXPECT_EQ(p.g.SOM, "C") << c.what;
        EXPECT_EQ(marked(p.s), 1) << c.what;
        EXPECT_EQ(p.g.NB, 2) << c.what;
        EXPECT_EQ(p.g.NA, 2) << c.what;
    }
}

TEST(MousePlay, PlacesThatAreNoGridCellDoNothing) {
    PlayWorld p;
    p.w.backend.idle_limit = 2_s;  // not on to the time-out
    p.start();
    p.key_at(100_ms, click(srow(2), scol(2) + 1));  // the gap after a letter
    p.key_at(200_ms, click(2, 42));                 // the direction indicator
    p.key_at(300_ms, click(0, 0));                  // outside the game's screen
    p.key_at(400_ms, drag(srow(2), scol(2) + 1, along_row(2, 3, 5)));
    p.run();
    EXPECT_EQ(p.g.SOM, "");
    EXPECT_EQ(marked(p.s), 0);
    EXPECT_TRUE(p.w.con.sounds().empty());
    EXPECT_EQ(p.g.NB, 1);
    EXPECT_EQ(p.g.NA, 1);
}

TEST(MousePlay, KeyboardSelectionAndClicksMix) {
    // Enter on C (stepping right), then a click on the last A, then Space.
    PlayWorld p;
    p.w.backend.idle_limit = 2_s;  // not on to the time-out
    p.start();
    p.key_at(100_ms, key::down);
    p.key_at(200_ms, key::right);
    p.key_at(300_ms, key::enter);               // C, the cursor steps onto A
    p.key_at(400_ms, key::enter);               // A
    p.key_at(500_ms, click(srow(2), scol(4)));  // S
    p.key_at(600_ms, click(srow(2), scol(5)));  // A
    p.key_at(700_ms, key::space);
    p.run();
    EXPECT_EQ(p.s.PANU, 1);
    EXPECT_EQ(p.s.PARMEM[1], "CASA");
}

}  // namespace
}  // namespace tp
