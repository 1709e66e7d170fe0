/*
 * Checks the golden format by printing one sample screen and comparing it with screens and texts
 * changed in known ways. The first test shows that the printed text parses back without a
 * difference, which the others build on. They then alter one thing at a time, in the screen or in
 * the text, and compare the exact message.
 */
#include "test_world/golden.h"

#include <gtest/gtest.h>

#include <string>

namespace tp {
namespace {

// A screen with what a golden must carry: braces and backslashes, code page 437
// glyphs and control-code glyphs, blinking, a coloured blank, and a shown cursor.
Screen sample() {
    Screen sc;
    sc.locate(1, 1);
    sc.write("{a:b} \\ plain");
    sc.set_fg(14);
    sc.set_bg(1);
    sc.locate(3, 10);
    // Eight cells, columns 10 to 17, so the blinking word starts at column 18. The blanks share
    // the run's background and do not split it.
    sc.write("\xC9\xCD\xBB \x18\x19 x");
    sc.set_fg(12 + 16);
    sc.write("blink");
    sc.set_fg(7);
    sc.set_bg(4);
    sc.locate(24, 80);
    sc.put(' ');
    sc.locate(12, 34);
    sc.set_cursor_visible(true);
    return sc;
}

TEST(Golden, PrintedFormReadsBackAsTheSameScreen) {
    const Screen sc = sample();
    const std::string text = golden_text(sc);
    EXPECT_EQ(golden_diff(sc, text), "") << text;
    EXPECT_NE(text.find("\\{a:b\\} \\\\ plain"), std::string::npos) << text;
    // The colours on row 3 get the first letter, so nothing on the rows above opened a run.
    EXPECT_NE(text.find("{a:╔═╗ ↑↓ x}{b:blink}"), std::string::npos) << text;
    EXPECT_NE(text.find("b: fg 12 bg 1 blink"), std::string::npos) << text;
    EXPECT_NE(text.find("cursor 12,34 shown"), std::string::npos) << text;
}

TEST(Golden, DiffNamesEachDifferingCellAndTheCursor) {
    const std::string golden = golden_text(sample());
    struct Case {
        void (*change)(Screen&);
        std::string want;
    } cases[] = {
        {[](Screen& s) {
             s.set_fg(14);
             s.set_bg(1);
             s.locate(3, 10);
             s.put('#');
         },
         "row 3 col 10: want '╔' (201) fg 14 bg 1, got '#' (35) fg 14 bg 1\n"},
        {[](Screen& s) {
             s.set_fg(12);
             s.set_bg(1);
             // Writes the same letter in the same colours without blink, so only the blinking
             // differs.
             s.locate(3, 18);
             s.write("b");
         },
         "row 3 col 18: want 'b' (98) fg 12 bg 1 blink, got 'b' (98) fg 12 bg 1\n"},
        {[](Screen& s) {
             s.set_bg(0);
             s.locate(24, 80);
             s.put(' ');
         },
         "row 24 col 80: want ' ' (32) bg 4, got ' ' (32) bg 0\n"},
        {[](Screen& s) { s.set_cursor_visible(false); },
         "cursor: want 12,34 shown, got 12,34 hidden\n"},
    };
    for (const Case& c : cases) {
        Screen sc = sample();
        c.change(sc);
        // Some changes move the cursor; putting it back keeps a cursor line out of the expected
        // text.
        sc.locate(12, 34);
        EXPECT_EQ(golden_diff(sc, golden), c.want);
    }
    // The foreground of a blank cannot be seen, so it is not compared.
    Screen sc = sample();
    // Colour 3 on black is stored in the blank, but look() turns it into 7, so the cell matches.
    sc.set_fg(3);
    sc.set_bg(0);
    sc.locate(2, 1);
    sc.put(' ');
    sc.locate(12, 34);
    EXPECT_EQ(golden_diff(sc, golden), "");
}

TEST(Golden, MalformedGoldensSayWhy) {
    std::string golden = golden_text(sample());
    std::string short_row = golden;
    // Removes one padding blank after the word; the closing | stays, so the row fails on its cell
    // count.
    short_row.erase(short_row.find("plain") + 5, 1);
    EXPECT_EQ(golden_diff(sample(), short_row),
              "golden does not parse: row 1: row has 79 cells, not 80\n");
    // The number of lines is checked before any row is parsed, so the short row itself is not
    // reported.
    EXPECT_EQ(golden_diff(sample(), "x|\n"),
              "golden does not parse: golden has fewer than 26 lines\n");
}

}  // namespace
}  // namespace tp
