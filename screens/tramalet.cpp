/*
 * Draws two blocks of random letters, each with a fixed title crossed over it. Both blocks share
 * the rows set by POSI, while COLO moves them apart by equal steps; the search type only chooses
 * their colours.
 */
#include "screens/tramalet.h"

#include "console/console.h"
#include "console/text.h"
#include "state/search_types.h"

namespace tp {

namespace {

// One block of random letters with the title crossed into it.
void draw_block(Console& con, int HG, int POSI, int colour) {
    con.color_fg(colour);
    for (int r = 16 - POSI; r <= 21 - POSI; ++r) {
        for (int c = HG + 2; c <= HG + 10; c += 2) {
            con.locate(r, c);
            con.print(chr(static_cast<int>(con.rnd() * 25) + 66));  // "B".."Z"
        }
    }
    // The title must come after the random letters, since it overwrites them. The blanks inside
    // the across word also clear the columns between.
    con.color_fg(14);
    con.locate(16 - POSI, HG + 6);
    con.print_line("P");
    con.locate(17 - POSI, HG + 2);
    con.print_line("T R A M A");
    const char* down = "ROLE";
    for (int i = 0; i < 4; ++i) {
        con.locate(18 - POSI + i, HG + 6);
        con.print(std::string(1, down[i]));
    }
}

}  // namespace

void TRAMALET(Console& con, int TIPO2, int POSI, int COLO) {
    const SearchType* t = search_type(TIPO2);
    draw_block(con, 14 - COLO, POSI, t ? t->left_blocks : 1);
    draw_block(con, 55 + COLO, POSI, t ? t->right_blocks : 2);
}

}  // namespace tp
