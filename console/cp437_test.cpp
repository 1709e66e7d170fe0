#include "console/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/keys.h"

namespace tp {
namespace {

TEST(Cp437, AsUnicode) {
    struct Case {
        uint8_t ch;
        const char* shown;  // UTF-8
    };
    const std::vector<Case> cases = {
        {0, " "},         {1, "\u263A"},    {17, "\u25C4"},   {24, "\u2191"},   {25, "\u2193"},
        {26, "\u2192"},   {27, "\u2190"},   {'A', "A"},       {'~', "~"},       {127, "\u2302"},
        {0x80, "\u00C7"}, {0x85, "\u00E0"}, {0x8A, "\u00E8"}, {0x95, "\u00F2"}, {0x97, "\u00F9"},
        {0xA3, "\u00FA"}, {0xB0, "\u2591"}, {0xB3, "\u2502"}, {0xBA, "\u2551"}, {0xBB, "\u2557"},
        {0xBC, "\u255D"}, {0xC4, "\u2500"}, {0xC8, "\u255A"}, {0xC9, "\u2554"}, {0xCD, "\u2550"},
        {0xDA, "\u250C"}, {0xDB, "\u2588"}, {0xDC, "\u2584"}, {0xDF, "\u2580"}, {0xE1, "\u00DF"},
        {0xF8, "\u00B0"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8(cp437_to_unicode(c.ch)), c.shown) << "byte " << static_cast<int>(c.ch);
    }
    // Every byte shows as a distinct printable character (no control codes reach the
    // terminal); only byte 0 and the blank share a look.
    std::set<char32_t> seen;
    for (int b = 1; b < 256; ++b) {
        char32_t u = cp437_to_unicode(static_cast<uint8_t>(b));
        EXPECT_FALSE(u < 0x20 || (u >= 0x7F && u < 0xA0)) << "byte " << b;
        EXPECT_TRUE(seen.insert(u).second) << "byte " << b << " shown twice";
    }
}

TEST(Cp437, Utf8Encoding) {
    EXPECT_EQ(utf8(0x41), "A");
    EXPECT_EQ(utf8(0xB0), "\xC2\xB0");
    EXPECT_EQ(utf8(0x2550), "\xE2\x95\x90");
    EXPECT_EQ(utf8(0x1F600), "\xF0\x9F\x98\x80");
}

// A typed character as the game gets it, in both editions: printable ASCII as
// itself, the upper half by the table, and never a control code. The glyphs of 1-31
// and 127 are shown by the table but typed as "a character code page 437 lacks",
// as the terminal's decoder has always taken them.
TEST(Cp437, TypedCharactersAreNeverControlCodes) {
    struct Case {
        const char* typed;  // UTF-8
        int code;
    } cases[] = {
        {" ", 32},
        {"a", 'a'},
        {"~", '~'},
        {"\u00e0", 133},
        {"\u00e8", 138},
        {"\u00ec", 141},
        {"\u00f2", 149},
        {"\u00f9", 151},
        {"\u00e9", 130},
        {"\u00df", 225},
        {"\u2550", 205},
        {"\u00a0", 255},
        {"\u2190", key::kOtherChar},  // the glyph of 27, Esc
        {"\u25d8", key::kOtherChar},  // of 8, Backspace
        {"\u266a", key::kOtherChar},  // of 13, Enter
        {"\u263a", key::kOtherChar},
        {"\u2191", key::kOtherChar},
        {"\u2302", key::kOtherChar},
        {"\u20ac", key::kOtherChar},
        {"\U0001F600", key::kOtherChar},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(typed_char(one_utf8_char(c.typed)), c.code) << c.typed;
    }
    for (char32_t cp = 0; cp < 0x10000; ++cp) {
        const unsigned char b = typed_char(cp);
        ASSERT_TRUE(b >= 32 && b != 127) << "U+" << std::hex << static_cast<int>(cp);
    }
    // The upper half goes there and back.
    for (int b = 128; b < 256; ++b) {
        EXPECT_EQ(typed_char(cp437_to_unicode(static_cast<uint8_t>(b))), b) << b;
    }
}

TEST(Cp437, OneUtf8Character) {
    EXPECT_EQ(one_utf8_char("A"), U'A');
    EXPECT_EQ(one_utf8_char("\u00e0"), U'\u00e0');
    EXPECT_EQ(one_utf8_char("\u2190"), U'\u2190');
    EXPECT_EQ(one_utf8_char("\U0001F600"), U'\U0001F600');
    for (const char* none : {"", "Shift", "ab", "\xe2\x86", "\x80", "\xe2\x41\x41"}) {
        EXPECT_EQ(one_utf8_char(none), 0U) << none;
    }
}

}  // namespace
}  // namespace tp
