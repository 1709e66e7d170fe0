#include <gtest/gtest.h>

#include <string>

#include "console/exit.h"
#include "console/screen_assert.h"
#include "play/partita.h"
#include "play/play_fixture.h"

namespace tp {
namespace {

using testing_play::PlayWorld;
using testing_play::records;

const std::string H = "\xCD";

TEST(PlayScreen, WordsBuild) {
    PlayWorld p;
    build_play_screen(p.g);
    const Screen& sc = p.w.con.screen();
    // Title bar.
    EXPECT_TRUE(ScreenHas(sc, 1, 40, "\xC9" + repeat(H, 3) + "\xBB   \xC9", 2, 1));
    EXPECT_TRUE(ScreenHas(sc, 1, 72, "\xBB  \xC9" + repeat(H, 3) + "\xBB", 2, 1));
    EXPECT_TRUE(ScreenHas(sc, 2, 40, "\xBA< >\xBA   \xBA T R A M A P A R O L E", -1, 1));
    EXPECT_TRUE(ScreenHas(sc, 2, 41, "< >", 11, 1));
    EXPECT_TRUE(ScreenHas(sc, 2, 50, "T R A M A P A R O L E", 15, 1));
    EXPECT_TRUE(ScreenHas(sc, 2, 72, "\xBA  \xBA< >\xBA"));
    EXPECT_TRUE(ScreenHas(sc, 2, 76, "< >", 10, 1));
    EXPECT_TRUE(ScreenHas(sc, 3, 40, "\xC8" + repeat(H, 3) + "\xBC   \xC8", 2, 1));
    // Panel: frame colour 2 on white, shadow, grid letters blue on white.
    EXPECT_TRUE(ScreenHas(sc, 2, 1, "\xDB" + repeat("\xDF", 35) + "\xDB", 2, 7));
    EXPECT_TRUE(ScreenHas(sc, 2, 38, "\xDC", 0, 1));
    EXPECT_TRUE(ScreenHas(sc, 12, 37, "\xDB\xDB", -1, -1));
    EXPECT_EQ(sc.at(12, 38).fg, 0);
    EXPECT_TRUE(ScreenHas(sc, 22, 1, "\xDB" + repeat("\xDC", 35) + "\xDB", 2, 7));
    EXPECT_TRUE(ScreenHas(sc, 23, 2, repeat("\xDF", 37), 0, 1));
    EXPECT_TRUE(ScreenHas(sc, 4, 2, " Z C A S A Z", -1, 7));
    EXPECT_TRUE(ScreenHas(sc, 4, 5, "C", 1, 7));
    EXPECT_TRUE(ScreenHas(sc, 3, 36, " \xDB\xDB", -1, -1));
    // Boxes.
    EXPECT_TRUE(
        ScreenHas(sc, 4, 40, "\xC9" + repeat(H, 19) + "\xCB" + repeat(H, 18) + "\xBB", 2, 1));
    EXPECT_TRUE(ScreenHas(sc, 6, 40, "\xCC" + repeat(H, 19) + "\xCA" + repeat(H, 18) + "\xB9", 2));
    EXPECT_TRUE(ScreenHas(
        sc, 8, 40,
        "\xCC" + repeat(H, 11) + "\xCB" + repeat(H, 11) + "\xCB" + repeat(H, 14) + "\xB9", 2));
    for (int row : {13, 18, 23}) {
        EXPECT_TRUE(ScreenHas(
            sc, row, 40,
            "\xCC" + repeat(H, 11) + "\xCE" + repeat(H, 11) + "\xCE" + repeat(H, 14) + "\xB9", 2));
    }
    EXPECT_TRUE(ScreenHas(sc, 5, 60, "\xBA"));
    EXPECT_TRUE(ScreenHas(sc, 5, 79, "\xBA"));
    EXPECT_TRUE(ScreenHas(
        sc, 10, 40, "\xBA" + spaces(11) + "\xBA" + spaces(11) + "\xBA" + spaces(14) + "\xBA"));
    EXPECT_TRUE(ScreenHas(
        sc, 25, 40,
        "\xC8" + repeat(H, 11) + "\xCA" + repeat(H, 11) + "\xCA" + repeat(H, 14) + "\xBC ", 2, 1));
    EXPECT_TRUE(ScreenHas(sc, 25, 26, spaces(14), -1, 1));
    // Hints, record line for an empty table.
    EXPECT_TRUE(ScreenHas(sc, 24, 40, "\xBA <P>=pausa \xBA<Esc>=Men\xA3 \xBA <F1>=Top Ten \xBA"));
    EXPECT_TRUE(ScreenHas(sc, 24, 43, "P", 10, 1));
    EXPECT_TRUE(ScreenHas(sc, 24, 54, "Esc", 10, 1));
    EXPECT_TRUE(ScreenHas(sc, 24, 67, "F1", 10, 1));
    EXPECT_TRUE(ScreenHas(sc, 24, 45, "=pausa", 15, 1));
    EXPECT_TRUE(ScreenHas(sc, 24, 12, "- R E C O R D !! -", 15, 1));
    EXPECT_TRUE(ScreenHas(sc, 25, 15, "- Nessuno -", 7, 1));
    // Clock box, tracks, headings, list.
    EXPECT_TRUE(ScreenHas(sc, 5, 42, "Tempo:", 14, 1));
    EXPECT_TRUE(ScreenHas(sc, 5, 48, " 10:00 min.", 10, 1));
    EXPECT_TRUE(ScreenHas(sc, 7, 42, repeat("*", 36), 15, 1));
    EXPECT_TRUE(ScreenHas(sc, 1, 1, repeat("*", 37), 15, 1));
    EXPECT_TRUE(ScreenHas(sc, 9, 41, " 4 Lettere", 15, 1));
    EXPECT_TRUE(ScreenHas(sc, 14, 53, " 8 Lettere", 15, 1));
    EXPECT_TRUE(ScreenHas(sc, 19, 66, " 12 Lettere", 15, 1));
    EXPECT_TRUE(ScreenHas(sc, 11, 44, "CASA", 10, 1));
    EXPECT_TRUE(ScreenHas(sc, 12, 44, "ORSO", 10, 1));
    EXPECT_TRUE(ScreenHas(sc, 22, 43, "GIORNO", 10, 1));
    EXPECT_TRUE(ScreenHas(sc, 11, 55, "CAMMINO", 11, 1));
    EXPECT_TRUE(ScreenHas(sc, 21, 54, "PRIMAVERA", 11, 1));
    EXPECT_TRUE(ScreenHas(sc, 12, 67, "CIOCCOLATO", 14, 1));
    EXPECT_TRUE(ScreenHas(sc, 22, 66, "MERAVIGLIOSO", 14, 1));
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
    EXPECT_TRUE(ScreenHas(sc, 9, 42, " 4 Cifre", 15, 1));
    EXPECT_TRUE(ScreenHas(sc, 9, 54, " 7 Cifre", 15, 1));
    EXPECT_TRUE(ScreenHas(sc, 9, 67, " 10 Cifre", 15, 1));
    EXPECT_TRUE(ScreenHas(sc, 19, 67, " 12 Cifre", 15, 1));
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

// A hand-edited records file: the name is cut to the longest one the game writes, a long
// time to its first digit and last two; the line never reaches the box at column 40.
TEST(PlayScreen, LongRecordNameOrTimeLeavesTheScreenWhole) {
    const std::string name70 = repeat("N", 69) + "Z";
    const std::string time70 = "1" + repeat("0", 67) + "59";
    struct Case {
        std::string name, time;
        int col;
        std::string shown;
    } cases[] = {
        {name70, "1234", 1, "- " + repeat("N", 21) + " - 12,34 Minuti!"},
        {"EVA", time70, 8, "- EVA - 1,59 Minuti!"},
        {name70, time70, 1, "- " + repeat("N", 21) + " - 1,59 Minuti!"},
        {repeat("N", 22), "12345", 1, "- " + repeat("N", 21) + " - 1,45 Minuti!"},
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
        EXPECT_TRUE(ScreenHas(sc, 25, c.col, c.shown + repeat(" ", 40 - c.col - len(c.shown))));
        // Everything else as with a short record: nothing scrolled, the box is whole.
        for (int r = 1; r <= 25; ++r) {
            for (int col = r == 25 ? 40 : 1; col <= 80; ++col) {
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
