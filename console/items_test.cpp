/*
 * Checks the record format in both directions: the exact bytes written, hand-made input with
 * blanks, empty items and an open quote, and written lines read back.
 */
#include "console/items.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

TEST(Items, RecordLine) {
    EXPECT_EQ(record_line({5, "abc", -2}), "5,\"abc\",-2\r\n");
    EXPECT_EQ(record_line({"PIPPO", "0523"}), "\"PIPPO\",\"0523\"\r\n");
    // A literal 0 matches the int constructor exactly, so it isn't taken as a null text pointer.
    EXPECT_EQ(record_line({0}), "0\r\n");
}

TEST(Items, QuotedTextKeepsItsComma) {
    ItemReader r("12,\"a,b\"\r\n");
    int16_t n = 0;
    std::string t;
    ASSERT_TRUE(r.read_int(n));
    ASSERT_TRUE(r.read_text(t));
    EXPECT_EQ(n, 12);
    EXPECT_EQ(t, "a,b");
    // The line end was consumed together with the last item, so nothing is left to read.
    EXPECT_FALSE(r.read_text(t));
}

TEST(Items, PlainAndQuotedAcrossLines) {
    // Blank lines give no item, but the quoted "" gives an empty text. After 7 and its comma, the
    // second comma closes an item with nothing in it.
    ItemReader r("  CASA , \"MARE\"junk,SOLE\nLUNA\r\n\r\n  \"\",7 ,, -3\r\n");
    std::string t;
    int16_t n = 0;
    const char* want[] = {"CASA", "MARE", "SOLE", "LUNA", ""};
    for (const char* w : want) {
        ASSERT_TRUE(r.read_text(t));
        EXPECT_EQ(t, w);
    }
    ASSERT_TRUE(r.read_int(n));
    EXPECT_EQ(n, 7);
    ASSERT_TRUE(r.read_int(n));
    EXPECT_EQ(n, 0);  // empty item
    ASSERT_TRUE(r.read_int(n));
    EXPECT_EQ(n, -3);
    EXPECT_FALSE(r.read_int(n));
}

TEST(Items, WrittenLinesReadBack) {
    std::string data = record_line({1, 10, 3, 3, 12}) + record_line({"NOME LUNGO", "0345"});
    ItemReader r(data);
    int16_t n = 0;
    for (int want : {1, 10, 3, 3, 12}) {
        ASSERT_TRUE(r.read_int(n));
        EXPECT_EQ(n, want);
    }
    std::string t;
    ASSERT_TRUE(r.read_text(t));
    EXPECT_EQ(t, "NOME LUNGO");
    ASSERT_TRUE(r.read_text(t));
    EXPECT_EQ(t, "0345");
    EXPECT_TRUE(r.at_end());
}

TEST(Items, UnclosedQuoteRunsToTheEnd) {
    ItemReader r("\"abc");
    std::string t;
    ASSERT_TRUE(r.read_text(t));
    EXPECT_EQ(t, "abc");
    EXPECT_FALSE(r.read_text(t));
}

}  // namespace
}  // namespace tp
