/*
 * Drives a fresh Screen in each test through its cursor and writing calls, then checks cells with
 * ScreenHas and the cursor through row() and col(). The cases centre on the edges: scrolling at
 * rows 24 and 25, the wrap after column 80, tabs both ways and colour masking.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include "test_world/screen_assert.h"

namespace tp {
namespace {

TEST(Screen, LineEndOnRow24ScrollsRowsOneTo24AndKeepsRow25) {
    Screen s;
    for (int r = 1; r <= 25; ++r) {
        s.locate(r, 1);
        s.write("row" + std::to_string(r));
    }
    // Set after the rows are written, so only the blank row that the scroll brings in carries
    // background 1.
    s.set_bg(1);
    s.locate(24, 10);
    s.newline();
    EXPECT_TRUE(ScreenHas(s, 1, 1, "row2"));
    EXPECT_TRUE(ScreenHas(s, 23, 1, "row24"));
    EXPECT_TRUE(ScreenHas(s, 24, 1, "      ", -1, 1));  // blank in the current background
    EXPECT_TRUE(ScreenHas(s, 25, 1, "row25", -1, 0));
    EXPECT_EQ(s.row(), 24);
    EXPECT_EQ(s.col(), 1);
}

TEST(Screen, LineEndOnRow25ScrollsTheAreaAbove) {
    Screen s;
    s.locate(1, 1);
    s.write("top");
    s.locate(2, 1);
    s.write("second");
    s.locate(25, 1);
    s.write("bottom");
    s.newline();
    EXPECT_TRUE(ScreenHas(s, 1, 1, "second"));
    EXPECT_TRUE(ScreenHas(s, 25, 1, "bottom"));
    // The cursor has left row 25 for the last row of the scroll area.
    EXPECT_EQ(s.row(), 24);
}

TEST(Screen, WrapIsDeferredPastColumn80) {
    Screen s;
    s.locate(25, 79);
    s.write("ab");  // fills row 25 to column 80 without scrolling
    // Drops the wrap left pending by "ab"; one more character there would have scrolled.
    s.locate(1, 1);
    EXPECT_TRUE(ScreenHas(s, 25, 79, "ab"));
    s.locate(3, 79);
    s.write("xyz");
    EXPECT_TRUE(ScreenHas(s, 3, 79, "xy"));
    EXPECT_TRUE(ScreenHas(s, 4, 1, "z"));
    // A line end right after column 80 moves down once, not twice.
    s.locate(5, 80);
    s.write("q");
    s.newline();
    EXPECT_EQ(s.row(), 6);
    EXPECT_EQ(s.col(), 1);
}

TEST(Screen, TabAndSkip) {
    Screen s;
    s.set_bg(4);
    s.locate(2, 3);
    s.write("a");
    // From column 4 this writes six spaces, columns 4 to 9, in background 4.
    s.tab(10);
    s.write("b");
    EXPECT_TRUE(ScreenHas(s, 2, 3, "a      b", -1, 4));
    s.tab(11);  // at the column: stays
    s.write("c");
    EXPECT_TRUE(ScreenHas(s, 2, 11, "c"));
    // The cursor is at column 12 after the "c".
    s.tab(5);  // beyond: column 5 of the next row
    EXPECT_EQ(s.row(), 3);
    EXPECT_EQ(s.col(), 5);
    s.skip(3);
    EXPECT_EQ(s.col(), 8);
}

TEST(Screen, ColoursAndClear) {
    Screen s;
    s.set_fg(27);
    s.set_bg(10);
    s.locate(1, 1);
    s.write("x");
    EXPECT_EQ(s.at(1, 1).fg, 27);  // blinking light cyan
    EXPECT_EQ(s.at(1, 1).bg, 2);   // background 10 shows as 2
    s.set_bg(11);
    s.clear();
    // 11 & 7 is 3: the clear fills even the far corner, row 25 included, with the current
    // background.
    EXPECT_EQ(s.at(25, 80).bg, 3);
    EXPECT_EQ(s.at(1, 1).ch, ' ');
    EXPECT_EQ(s.row(), 1);
    EXPECT_EQ(s.col(), 1);
}

}  // namespace
}  // namespace tp
