// The intro: the asterisk frame with the credits and the title band, a short tune,
// then red and yellow asterisks running round the frame until a key is pressed.
#include "screens/intro.h"

#include "console/console.h"
#include "console/prompt.h"
#include "console/text.h"
#include "screens/pace.h"
#include "state/game_files.h"

namespace tp {

namespace {

void star(Console& con, int row, int col) {
    con.locate(row, col);
    con.print_line("*");
}

// A frame of asterisks from column c1 to c2, rows top to bottom.
void star_frame(Console& con, int top, int bottom, int c1, int c2) {
    int width = c2 - c1 + 1;
    at(con, top, c1, repeat("*", width));
    for (int r = top + 1; r <= bottom; ++r) {
        at(con, r, c1, "*" + spaces(width - 2) + "*");
    }
    at(con, bottom, c1, repeat("*", width));
}

}  // namespace

void INTRO(Stato& s, Console& con) {
    con.color(7, 0);
    con.cls();
    star_frame(con, 3, 20, 13, 68);
    con.color_fg(10);
    at(con, 5, 27, "Laboratorio Giochi di Parole");
    con.color_fg(14);
    at(con, 7, 29, "P  R  E  S  E  N  T  A");

    con.open_input(kColoursFile.name);
    int FO = con.input_int();
    int FR = con.input_int();
    int CR = con.input_int();
    int CC = con.input_int();
    s.TPO = con.input_int();
    con.close_file();

    con.color(FO, CR);
    at(con, 9, 16, "\xDB" + repeat("\xDF", 48) + "\xDB");
    at(con, 10, 16, "\xDB");
    con.tab(65);
    con.print("\xDB");
    con.color(CC, FR);
    at(con, 10, 18, " T  R  A  M  A  P  A  R  O  L  E   (Ver. 4.1) ");
    con.color(FO, CR);
    at(con, 11, 16, "\xDB" + repeat("\xDC", 48) + "\xDB");

    con.color(11, 0);
    star_frame(con, 13, 18, 20, 60);
    con.color_fg(14);
    at(con, 14, 22, "'               ' torna in gioco,");
    at(con, 15, 22, "diciotto parole da scovare");
    at(con, 16, 22, "in cinque lingue, o numeri.");
    at(con, 17, 22, "Buona ricerca a tutti!");
    con.color_fg(10);
    at(con, 17, 48, "Ed. 2026");
    con.color_fg(15);
    at(con, 14, 23, "TRAMAPAROLE 3.2");

    // A key during the tune is kept for the loop below.
    con.say("TRAMAPAROLE 4.1, presentazione. Premi un tasto per continuare.");
    Prompt p = any_key_prompt();
    // The asterisks running round the frame.
    p.moving = {{3, 13, 56}, {20, 13, 56}};
    for (int row = 4; row <= 19; ++row) {
        p.moving.push_back({row, 13, 1});
        p.moving.push_back({row, 68, 1});
    }
    con.prompt(p);
    con.play("l30O4f#fd#c<a#gf#fd#cp20");

    Pace steps(con);
    int Y = 3, K = 0, L = 0;
    for (;;) {
        if (L == 2) {
            L = 0;
        }
        for (int X = 13 + L; X <= 67 - L; X += 2) {
            steps.step(pace::intro_step);
            if (X % 4 == 0) {
                Y += 2;
            }
            if (Y > 19) {
                if (++K == 2) {
                    K = 0;
                }
                Y = K == 1 ? 4 : 3;
            }
            con.color_fg(4);
            star(con, 3, X);
            star(con, 20, 81 - X);
            star(con, Y, 13);
            star(con, Y, 68);
            con.color_fg(14);
            star(con, 3, X + 1);
            star(con, 20, 80 - X);
            star(con, Y + 1, 13);
            star(con, Y + 1, 68);
            if (!con.inkey().empty()) {
                return;
            }
        }
        ++L;
    }
}

}  // namespace tp
