#include "terminal/glyphs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace tp {
namespace {

TEST(Glyphs, ColourMapping) {
    struct Case {
        int fg, bg, colors;
        TermColour want;
    };
    // Terminal numbers: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
    const std::vector<Case> cases = {
        {7, 0, 16, {7, 0, false, false}},
        {1, 0, 16, {4, 0, false, false}},     // blue
        {4, 1, 16, {1, 4, false, false}},     // red on blue
        {6, 3, 16, {3, 6, false, false}},     // brown is dark yellow, on cyan
        {14, 0, 256, {11, 0, false, false}},  // yellow: bright dark yellow
        {15, 5, 16, {15, 5, false, false}},
        {9, 0, 8, {4, 0, true, false}},         // light blue with 8 colours: bold blue
        {8, 0, 8, {0, 0, true, false}},         // dark grey: bold black
        {16 + 12, 0, 16, {9, 0, false, true}},  // blinking light red
        {16 + 2, 7, 8, {2, 7, false, true}},
        {7, 10, 16, {7, 2, false, false}},  // background 10 shows green
        {0, 15, 16, {0, 7, false, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(map_colour(c.fg, c.bg, c.colors), c.want) << c.fg << " on " << c.bg;
    }
}

TEST(Glyphs, ColourPairsFitAndDiffer) {
    EXPECT_EQ(colour_pair(map_colour(7, 0, 16)), 0);  // the terminal's own default pair
    std::set<int> pairs16, pairs8;
    for (int fg = 0; fg < 16; ++fg) {
        for (int bg = 0; bg < 8; ++bg) {
            int p = colour_pair(map_colour(fg, bg, 16));
            EXPECT_GE(p, 0);
            EXPECT_LT(p, 128);
            pairs16.insert(p);
            int q = colour_pair(map_colour(fg, bg, 8));
            EXPECT_LT(q, 64);  // fits a terminal with 64 pairs
            pairs8.insert(q);
        }
    }
    EXPECT_EQ(pairs16.size(), 128u);
    EXPECT_EQ(pairs8.size(), 64u);
}

// Messages for standard error: the bytes the game shows as code page 437, in the
// terminal's character set, "?" where the set has no such character.
TEST(Glyphs, StandardErrorTextInTheLocalesSet) {
    // One case a line, the split literals as written.
    // clang-format off
    struct Case {
        const char* text;
        const char* charset;
        const char* want;
    } cases[] = {
        // A word list byte that is not a letter shows as its code page 437 glyph.
        {"parole4.dt: \"\xdc" "BER\"", "UTF-8", "parole4.dt: \"\xe2\x96\x84" "BER\""},
        {"\x9a" "BER", "UTF-8", "\xc3\x9c" "BER"},
        {"\x9a" "BER", "ISO-8859-1", "\xdc" "BER"},
        {"caff\x8a \x81" "ber", "ISO-8859-15", "caff\xe8 \xfc" "ber"},
        {"\x9a" "BER \xdc", "ISO-8859-1", "\xdc" "BER ?"},  // no block glyphs in Latin-1
        {"\x9a" "BER", "ANSI_X3.4-1968", "?BER"},
        {"\xcd\xb0", "UTF-8", "\xe2\x95\x90\xe2\x96\x91"},
        {"\x9a" "BER", "NO-SUCH-SET", "?BER"},
        {"plain text", "ANSI_X3.4-1968", "plain text"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(cp437_to_charset(c.text, c.charset), c.want) << c.text << " " << c.charset;
    }
}

TEST(Glyphs, StandardErrorFollowsTheLocale) {
    // One case a line, the split literals as written.
    // clang-format off
    struct Case {
        const char* lc_all;
        const char* want;
    } cases[] = {
        {"C.UTF-8", "\xc3\x9c" "BER"},
        {"C", "?BER"},
        {"xx_YY.UTF-8", "\xc3\x9c" "BER"},  // named but not installed
        {"xx_YY.ISO-8859-1", "?BER"},
    };
    // clang-format on
    const char* old = std::getenv("LC_ALL");
    const std::string saved = old ? old : "";
    for (const Case& c : cases) {
        ::setenv("LC_ALL", c.lc_all, 1);
        // clang-format off
        EXPECT_EQ(cp437_to_locale("\x9a" "BER"), c.want) << c.lc_all;
        // clang-format on
    }
    if (old) {
        ::setenv("LC_ALL", saved.c_str(), 1);
    } else {
        ::unsetenv("LC_ALL");
    }
}

}  // namespace
}  // namespace tp
