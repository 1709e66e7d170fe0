/*
 * Pins down the text operations on literal inputs: how numbers turn into written items, how a
 * value is read out of loose text, and what slicing gives past the end of a string. The tests
 * share no state, so their order does not matter.
 */
#include "console/text.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

TEST(Text, NumberText) {
    EXPECT_EQ(num_text(5), " 5");
    EXPECT_EQ(num_text(0), " 0");
    EXPECT_EQ(num_text(-3), "-3");
    EXPECT_EQ(num_text(-12), "-12");
    EXPECT_EQ(num_item(7), " 7 ");
    EXPECT_EQ(num_item(0.5), " .5 ");
    EXPECT_EQ(num_item(12.0), " 12 ");
    EXPECT_EQ(num_item(1.0 / 3), " .3333333 ");
}

TEST(Text, ValueOfAText) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{" 05", 5},   {"1234", 1234}, {"", 0},      {"abc", 0},
                 {"---", 0},   {"12,34", 12},  {"-7x", -7},  {" 1 2 3", 123},
                 {"3.5", 3.5}, {"+4", 4},      {"0345", 345}};
    // Streaming the text names the failing row, since all rows share this one line.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(val(c.text), c.value) << c.text;
    // Clamped to the 16-bit maximum; wrapping would give -31073.
    EXPECT_EQ(to_int16(val("99999")), 32767);
}

TEST(Text, Operations) {
    EXPECT_EQ(repeat("=x", 3), "===");
    EXPECT_EQ(repeat("", 3), "");
    EXPECT_EQ(left("abc", 5), "abc");
    EXPECT_EQ(right("abc", 2), "bc");
    EXPECT_EQ(mid("abcdef", 2, 3), "bcd");
    EXPECT_EQ(mid("abc", 3, 9), "c");
    EXPECT_EQ(mid("abc", 4, 1), "");
    EXPECT_EQ(ucase("a\x82z"), "A\x82Z");  // only ASCII letters change
    EXPECT_EQ(lcase("S\x90"), "s\x90");
    EXPECT_EQ(chr(27), "\x1b");
}

}  // namespace
}  // namespace tp
