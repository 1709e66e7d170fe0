/*
 * Checks the title blocks cell by cell: their place, colours and fixed letters, and that nothing
 * around them changes. A dotted background makes a stray write visible, and crossword() tells
 * which cells hold the title, so that the random letters can be checked by range alone.
 */
#include "screens/tramalet.h"

#include <gtest/gtest.h>

#include <set>

#include "console/text.h"
#include "test_world/screen_assert.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

// Rows 1-24 full of dots in colour 5, and a mark that scrolling would move.
void fill(Console& con) {
    con.color(5, 0);
    for (int r = 1; r <= 24; ++r) {
        con.locate(r, 1);
        con.print(repeat(".", 79));
    }
    con.locate(1, 1);
    con.print("MARK");
    con.locate(25, 1);
    con.print("ROW25");
}

// The crossword letter at (row offset, letter column) of a block, or 0.
char crossword(int dr, int lc) {
    // P, then TRAMA across, then ROLE down share the middle column, where lc is 2. Row offset 5
    // gives "ROLE"[3], the E.
    if (dr == 0 && lc == 2) return 'P';
    if (dr == 1) return "TRAMA"[lc];
    if (dr >= 2 && lc == 2) return "ROLE"[dr - 2];
    return 0;
}

TEST(Tramalet, BlocksAtEveryPlacement) {
    struct Place {
        int posi, colo, top, left, right;
    };
    // The expected corners follow from the arguments: posi 13 and colo 12 give top 16 - 13 = 3,
    // left 14 - 12 + 2 = 4 and right 55 + 12 + 2 = 69.
    const Place places[] = {
        {0, 0, 16, 16, 57}, {13, 12, 3, 4, 69}, {5, 12, 11, 4, 69}, {-3, 12, 19, 4, 69}};
    for (int tipo : {1, 6}) {
        for (const Place& p : places) {
            SCOPED_TRACE(testing::Message() << "tipo " << tipo << " posi " << p.posi);
            TestWorld w;
            fill(w.con);
            TRAMALET(w.con, tipo, p.posi, p.colo);
            const Screen& scr = w.con.screen();
            EXPECT_TRUE(ScreenHas(scr, 1, 1, "MARK"));
            EXPECT_TRUE(ScreenHas(scr, 25, 1, "ROW25"));
            for (int side = 0; side < 2; ++side) {
                int first = side == 0 ? p.left : p.right;
                int colour = tipo == 1 ? (side == 0 ? 6 : 4) : (side == 0 ? 1 : 2);
                // One row and one column beyond the block on each side are included, to catch
                // writes outside it.
                for (int r = p.top - 1; r <= p.top + 6; ++r) {
                    // With posi -3 the border reaches row 25, which holds its own mark instead of
                    // dots and is checked above.
                    if (r < 1 || r > 24) continue;
                    for (int c = first - 1; c <= first + 9; ++c) {
                        const Cell& cell = scr.at(r, c);
                        int dr = r - p.top, dc = c - first;
                        bool letter_cell = dr >= 0 && dr < 6 && dc >= 0 && dc <= 8 && dc % 2 == 0;
                        // Has to come before the test for other cells: these odd columns are not
                        // letter cells either, and would be expected to hold dots.
                        if (dr == 1 && dc > 0 && dc < 8 && dc % 2) {
                            // The across word brings its own blanks.
                            EXPECT_EQ(cell.ch, ' ') << r << "," << c;
                            EXPECT_EQ(cell.fg, 14) << r << "," << c;
                        } else if (!letter_cell) {
                            EXPECT_EQ(cell.ch, '.') << r << "," << c;
                            EXPECT_EQ(cell.fg, 5) << r << "," << c;
                        } else if (char x = crossword(dr, dc / 2)) {
                            EXPECT_EQ(cell.ch, x) << r << "," << c;
                            EXPECT_EQ(cell.fg, 14) << r << "," << c;
                        } else {
                            EXPECT_GE(cell.ch, 'B') << r << "," << c;
                            EXPECT_LE(cell.ch, 'Z') << r << "," << c;
                            EXPECT_EQ(cell.fg, colour) << r << "," << c;
                        }
                    }
                }
            }
        }
    }
}

TEST(Tramalet, FreshRandomLettersFromBToZ) {
    TestWorld w;
    std::set<char> seen;
    std::string first;
    bool changed = false;
    for (int call = 0; call < 60; ++call) {
        TRAMALET(w.con, 2, 0, 0);
        std::string cells;
        for (int r = 16; r <= 21; ++r) {
            for (int c = 16; c <= 24; c += 2) {
                // Ten of the 30 letter cells belong to the title, so each call gives 20 random
                // letters and 60 calls give 1200, ample for all 25 to turn up.
                if (!crossword(r - 16, (c - 16) / 2))
                    cells += static_cast<char>(w.con.screen().at(r, c).ch);
            }
        }
        seen.insert(cells.begin(), cells.end());
        if (call == 0) first = cells;
        if (cells != first) changed = true;
    }
    EXPECT_TRUE(changed);
    std::set<char> want;
    for (char c = 'B'; c <= 'Z'; ++c) want.insert(c);
    // Equal sets rule out both a letter that never comes and a character outside B to Z.
    EXPECT_EQ(seen, want);
}

}  // namespace
}  // namespace tp
