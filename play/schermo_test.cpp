#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/exit.h"
#include "play/partita.h"
#include "test_world/play_fixture.h"
#include "test_world/screen_assert.h"

namespace tp {
namespace {

using testing_play::PlayWorld;
using testing_play::records;

const std::string H = "\xCD";

TEST(PlayScreen, WordsBuild) {
    PlayWorld p;
    build_play_screen(p.g);
    const Screen& sc = p.w.con.screen();
    ExpectScreen(sc, "play_words");
    EXPECT_EQ(p.g.ELE, "* Elenco parole *");
    EXPECT_EQ(p.s.SCO, 9999);
}

TEST(PlayScreen, NumbersBuildAndResumedMinutes) {
    PlayWorld p(6);
    p.s.SALVA = 1;
    p.s.MIN = 7;
    p.s.UNC[3] = 1;
    p.s.FR = 11;
    p.s.CC = 3;
    p.s.CUL[3][2] = 2;
    p.s.CUL[3][3] = 2;
    p.s.CUL[3][4] = 2;
    build_play_screen(p.g);
    const Screen& sc = p.w.con.screen();
    ExpectScreen(sc, "play_numbers");
    EXPECT_EQ(p.g.ELE, "* Elenco numeri *");
    EXPECT_TRUE(ScreenHas(sc, 5, 42, "Tempo: 07:00 min."));
    EXPECT_TRUE(ScreenHas(sc, 16, 43, "PIANO", 8, 1));  // found before: grey
    // Letter setting 3 on cyan: light green letters; found cells inverse, the
    // gaps between three marked cells in a row painted.
    EXPECT_TRUE(ScreenHas(sc, 5, 3, "Z", 10, 3));
    EXPECT_TRUE(ScreenHas(sc, 5, 5, "O S R", 11, 2));
    EXPECT_TRUE(ScreenHas(sc, 5, 4, " ", -1, 3));
    EXPECT_TRUE(ScreenHas(sc, 5, 10, " ", -1, 3));
    EXPECT_EQ(p.s.CUL[3][3], 2);
}

TEST(PlayScreen, RecordLineShifts) {
    struct Case {
        std::string name, time;
        int col;
        std::string shown;
    } cases[] = {
        {"ABCDE", "0345", 8, "- ABCDE - 03,45 Minuti!"},
        {"ABCDEFGHIJKLMN", "1234", 5, "- ABCDEFGHIJKLMN - 12,34 Minuti!"},
        {"ABCDEFGHIJKLMNO", "1234", 2, "- ABCDEFGHIJKLMNO - 12,34 Minuti!"},
        {"ABCDEFGHIJKLMNOP", "1234", 1, "- ABCDEFGHIJKLMNOP - 12,34 Minuti!"},
        {"ABCDEFGHIJKLMNOPQRSTU", "1234", 1, "- ABCDEFGHIJKLMNOPQRSTU - 12,34 Minuti!"},
        {"EVA", "345", 8, "- EVA - 3,45 Minuti!"},
        {"EVA", "59", 8, "- EVA - 59 Minuti!"},
        // Five characters or more are shown as read.
        {"EVA", "12345", 8, "- EVA - 12345 Minuti!"},
        {"ABCDEFGHIJKLMNOPQRSTU", "12345", 1, "- ABCDEFGHIJKLMNOPQRSTU - 12345 Minuti!"},
        {"ABCDEFGHIJKL", "0012345", 2, "- ABCDEFGHIJKL - 0012345 Minuti!"},
    };
    for (const Case& c : cases) {
        PlayWorld p;
        p.w.put_file("tempo.max", records(c.name, c.time, "0523"));
        build_play_screen(p.g);
        const Screen& sc = p.w.con.screen();
        std::string head = "- " + c.name + " - ";
        EXPECT_TRUE(ScreenHas(sc, 25, c.col, c.shown)) << c.name;
        EXPECT_TRUE(ScreenHas(sc, 25, c.col, head, 26, 1)) << c.name;
        EXPECT_TRUE(ScreenHas(sc, 25, c.col + len(head), c.shown.substr(head.size()), 30, 1));
        EXPECT_EQ(p.s.SCO, 523);
    }
}

// A hand-edited records file: a name or time longer than the game writes is shown as
// read, cut only at column 80, so nothing scrolls; the line covers the box's bottom edge
// as far as it reaches.
TEST(PlayScreen, LongRecordNameOrTimeIsCutAtColumn80) {
    const std::string name70 = repeat("N", 69) + "Z";
    const std::string time70 = "1" + repeat("0", 67) + "59";
    struct Case {
        std::string name, time;
        int col;
        std::string shown;  // to column 80 or to the end of the line
    } cases[] = {
        {name70, "1234", 1, "- " + name70 + " - 12,34"},
        {"EVA", time70, 1, "- EVA - " + time70 + " M"},
        {name70, time70, 1, "- " + name70 + " - 1" + repeat("0", 4)},
        {repeat("N", 22), "12345", 1, "- " + repeat("N", 22) + " - 12345 Minuti!"},
        {repeat("N", 62), "1234", 1, "- " + repeat("N", 62) + " - 12,34 Minuti!"},
        {repeat("N", 63), "1234", 1, "- " + repeat("N", 63) + " - 12,34 Minuti"},
        {repeat("N", 78), "1234", 1, "- " + repeat("N", 78)},
        {repeat("N", 79), "1234", 1, "- " + repeat("N", 78)},
    };
    PlayWorld plain;
    plain.w.put_file("tempo.max", records("EVA", "0345"));
    build_play_screen(plain.g);
    const Screen& want = plain.w.con.screen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        PlayWorld p;
        p.w.put_file("tempo.max", records(c.name, c.time, "0523"));
        build_play_screen(p.g);
        const Screen& sc = p.w.con.screen();
        EXPECT_TRUE(ScreenHas(sc, 25, c.col, c.shown));
        const int end = c.col + len(c.shown);
        ASSERT_LE(end, 81);
        const std::string head = left("- " + c.name + " - ", len(c.shown));
        EXPECT_TRUE(ScreenHas(sc, 25, c.col, head, 26, 1));
        EXPECT_TRUE(ScreenHas(sc, 25, c.col + len(head), c.shown.substr(head.size()), 30, 1));
        // Nothing scrolled: rows 1 to 24 as with a short record, row 25 beyond the line.
        for (int r = 1; r <= 25; ++r) {
            for (int col = r == 25 ? std::max(end, 40) : 1; col <= 80; ++col) {
                ASSERT_TRUE(sc.at(r, col) == want.at(r, col)) << r << "," << col << "\n"
                                                              << sc.dump();
            }
        }
    }
}

TEST(PlayScreen, ShortRecordsFileStopsTheProgram) {
    PlayWorld p;
    p.w.put_file("tempo.max", "\"EVA\",\"0345\"\r\n");
    p.w.keys("x");  // the key after the error message
    EXPECT_THROW(build_play_screen(p.g), ProgramExit);
}

}  // namespace
}  // namespace tp
