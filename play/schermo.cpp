// The play screen: title bar, puzzle panel, boxes, hints, record line, word list.
#include <string>

#include "console/console.h"
#include "console/text.h"
#include "play/partita.h"
#include "play/settings.h"
#include "state/search_types.h"

namespace tp {

namespace {

// Paints the play screen in layers, later ones writing over earlier ones, so the order of the
// drawing calls matters. build_play_screen first reads the best record and derives the letter
// colour, because the record line and the grid need them, and then draws frames, hints, headings
// and word list. VISGRIGLIA and VISUPAR also serve the word check and change the game state as
// they draw: one turns selected cells into credited ones, the other crosses words off.
// start_sequence runs the countdown and starts the clock.
const std::string kH = "\xCD";  // double horizontal line

// Screen place of entry k of the word list, under the heading of its length.
void list_place(int k, int& row, int& col) {
    static const int cols[9] = {44, 43, 43, 55, 54, 54, 67, 66, 66};
    int pair = (k - 1) / 2;
    // Takes k from 1 to 18, two entries to a heading and three headings to a column: k = 8 gives
    // pair 3, so row 11 + 0 + 1 = 12 and column 55.
    row = 11 + 5 * (pair % 3) + (k - 1) % 2;
    col = cols[pair];
}

void draw_title_bar(Console& con, int16_t FO) {
    con.color(2, FO);
    at(con, 1, 40,
       "\xC9" + repeat(kH, 3) + "\xBB   \xC9" + repeat(kH, 23) + "\xBB  \xC9" + repeat(kH, 3) +
           "\xBB");
    at(con, 2, 40, "\xBA   \xBA   \xBA");
    con.tab(72);
    con.print("\xBA  \xBA   \xBA");
    at(con, 3, 40,
       "\xC8" + repeat(kH, 3) + "\xBC   \xC8" + repeat(kH, 23) + "\xBC  \xC8" + repeat(kH, 3) +
           "\xBC");
    con.color(11, FO);
    at(con, 2, 41, "< >");
    con.color(10, FO);
    at(con, 2, 76, "< >");
    con.color(15, FO);
    at(con, 2, 50, "T R A M A P A R O L E");
}

void draw_panel(Partita& g) {
    Stato& s = g.s;
    Console& con = g.con;
    con.color(1, s.FR);
    for (int r = 2; r <= 22; ++r) at(con, r, 2, spaces(35));
    // The shadow lies one column right of the panel and one row below it, outside the border drawn
    // next.
    con.color(0, s.FO);
    at(con, 2, 38, "\xDC");
    for (int r = 3; r <= 22; ++r) at(con, r, 38, "\xDB");
    at(con, 23, 2, repeat("\xDF", 37));
    con.color(s.CR, s.FR);
    at(con, 2, 2, repeat("\xDF", 36));
    for (int r = 2; r <= 22; ++r) {
        at(con, r, 1, "\xDB");
        at(con, r, 37, "\xDB");
    }
    at(con, 22, 2, repeat("\xDC", 35));
    // The grid covers rows 3 to 21 and columns 3 to 35, so later repaints leave the border alone.
    VISGRIGLIA(s, con, g.colore, s.FR);
}

void draw_boxes(Console& con, int16_t FO) {
    con.color(2, FO);
    const std::string band =
        "\xBA" + spaces(11) + "\xBA" + spaces(11) + "\xBA" + spaces(14) + "\xBA";
    const std::string divider =
        "\xCC" + repeat(kH, 11) + "\xCE" + repeat(kH, 11) + "\xCE" + repeat(kH, 14) + "\xB9";
    at(con, 8, 40,
       "\xCC" + repeat(kH, 11) + "\xCB" + repeat(kH, 11) + "\xCB" + repeat(kH, 14) + "\xB9");
    for (int top : {9, 14, 19}) {
        for (int r = top; r < top + 4; ++r) at(con, r, 40, band);
        at(con, top + 4, 40, divider);
    }
    at(con, 4, 40, "\xC9" + repeat(kH, 19) + "\xCB" + repeat(kH, 18) + "\xBB");
    at(con, 5, 40, "\xBA");
    con.tab(60);
    con.print("\xBA");
    con.tab(79);
    con.print("\xBA");
    at(con, 6, 40, "\xCC" + repeat(kH, 19) + "\xCA" + repeat(kH, 18) + "\xB9");
    at(con, 7, 40, "\xBA");
    con.tab(79);
    con.print("\xBA");
    at(con, 24, 40, "\xBA");
    con.tab(52);
    con.print("\xBA");
    con.tab(64);
    con.print("\xBA");
    con.tab(79);
    con.print("\xBA");
    // This text starts at column 1 and is 80 characters wide, blanking the left part of the row;
    // the record line shares that row and has to be drawn afterwards.
    at(con, 25, 1,
       spaces(39) + "\xC8" + repeat(kH, 11) + "\xCA" + repeat(kH, 11) + "\xCA" + repeat(kH, 14) +
           "\xBC ");
}

void draw_record_line(Partita& g) {
    Console& con = g.con;
    int16_t FO = g.s.FO;
    if (left(g.PRIMO, 3) == "---") {
        con.color(7, FO);
        at(con, 25, 15, "- Nessuno -");
        return;
    }
    int n = len(g.PRIMO) + len(g.PRITEM);
    std::string t = g.PRITEM;
    if (len(t) == 4) {
        // The last two digits go behind a comma: 1234 becomes 12,34 and 905 becomes 9,05. Other
        // lengths stay as they are, and n was taken before the comma was added.
        t = left(t, 2) + "," + right(t, 2);
    } else if (len(t) == 3) {
        t = left(t, 1) + "," + right(t, 2);
    }
    // Longer records start further left to stay clear of the frame corner in column 40: n = 19
    // starts at column 2 and, with a comma in the time, takes 33 characters, ending at column 34.
    int shift = 0;
    if (n > 16) shift = 3;
    if (n > 18) shift = 6;
    if (n > 19) shift = 7;
    const int col = 8 - shift;
    // A name or time from a hand-edited file can be longer than any the game writes:
    // the line stops at column 80, since a character past it would scroll the screen.
    const int room = kCols + 1 - col;
    const std::string head = left("- " + g.PRIMO + " - ", room);
    con.color(26, FO);
    at(con, 25, col, head);
    con.color(30, FO);
    con.print(left(t + " " + "Minuti!", room - len(head)));
}

void draw_hints(Partita& g) {
    Console& con = g.con;
    int16_t FO = g.s.FO;
    con.color(15, FO);
    at(con, 24, 42, "< >=pausa");
    at(con, 24, 53, "<   >=Men\xA3");
    at(con, 24, 66, "<  >=Top Ten");
    at(con, 24, 12, "- R E C O R D !! -");
    draw_record_line(g);
    // Set again because draw_record_line changed the colour. The key names fill the blanks left
    // between the angle brackets above, so they must come second.
    con.color(10, FO);
    at(con, 24, 43, "P");
    at(con, 24, 54, "Esc");
    at(con, 24, 67, "F1");
}

void draw_clock_and_headings(Partita& g) {
    Stato& s = g.s;
    Console& con = g.con;
    con.color(14, s.FO);
    at(con, 5, 42, "Tempo:");
    std::string minutes;
    if (s.SALVA == 0) {
        minutes = num_text(s.TPO);
    } else if (s.MIN >= 0 && s.MIN < 10) {
        // Pads to three characters, such as \" 07\", which fill columns 48 to 50 up to the \":00\"
        // at column 51.
        minutes = " 0" + right(num_text(s.MIN), 1);
    } else {
        minutes = num_text(s.MIN);
    }
    con.color(10, s.FO);
    at(con, 5, 48, minutes);
    at(con, 5, 51, ":00 min.");
    con.color(15, s.FO);
    at(con, 7, 42, repeat("*", 36));
    at(con, 1, 1, repeat("*", 37));
    bool numbers = is_numbers(s.TIPO2);
    const std::string word = numbers ? "Cifre" : "Lettere";
    const int rows[3] = {9, 14, 19};
    const int cols[3] = {41, 53, 66};
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            // The lengths run down each column, 4 to 6, 7 to 9 and 10 to 12, matching the pairs of
            // list_place. The shorter word for numbers is moved one column right.
            at(con, rows[r], cols[c] + (numbers ? 1 : 0), num_item(4 + 3 * c + r) + word);
        }
    }
}

}  // namespace

void read_best_record(Partita& g) {
    Console& con = g.con;
    con.open_input(g.s.NOMSELEZ);
    std::string name, record_time;
    for (int i = 1; i <= 10; ++i) {
        name = con.input_text();
        record_time = con.input_text();
        if (i == 1) {
            g.PRIMO = name;
            g.PRITEM = record_time;
        }
    }
    con.close_file();
    // After the loop record_time holds the tenth time, so SCO comes from the last entry of the
    // table while PRIMO and PRITEM keep the first.
    g.s.SCO = to_int16(val(record_time));
}

void build_play_screen(Partita& g) {
    Stato& s = g.s;
    Console& con = g.con;
    read_best_record(g);
    g.ELE = is_numbers(s.TIPO2) ? "* Elenco numeri *" : "* Elenco parole *";
    g.colore = grid_letter_colour(s.CC);
    con.color_bg(s.FO);
    con.cls();
    draw_title_bar(con, s.FO);
    draw_panel(g);
    draw_boxes(con, s.FO);
    draw_hints(g);
    draw_clock_and_headings(g);
    // Index 0 is outside the 18 entries, so the list shows the crossings already in UNC, provided
    // PAR2[0] equals none of the words.
    VISUPAR(s, con, s.FO, 0);
    con.color_fg(14);
}

void VISGRIGLIA(Stato& s, Console& con, int16_t CC, int16_t FR) {
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) {
            // Drawing makes the selection permanent, which is why a refused one goes through
            // repaint_refused instead.
            if (s.CUL[r][c] == 1) s.CUL[r][c] = 2;
            if (s.CUL[r][c] == 2) {
                con.color(FR, CC);
            } else {
                con.color(CC, FR);
            }
            at(con, r + 2, 2 * c + 1, s.RI[r][c]);
            // Between two marked neighbours the gaps take this cell's colours.
            if (c >= 2 && c <= 16 && s.CUL[r][c - 1] != 0 && s.CUL[r][c + 1] != 0) {
                // The cell to the right may still be marked 1 at this point, hence the test for
                // non-zero. For a word in columns 2 to 5, cells 3 and 4 between them colour the
                // gaps at screen columns 6, 8 and 10.
                at(con, r + 2, 2 * c + 2, " ");
                at(con, r + 2, 2 * c, " ");
            }
        }
    }
}

void VISUPAR(Stato& s, Console& con, int16_t FO, int SA) {
    con.color_bg(FO);
    for (int k = 1; k <= 18; ++k) {
        con.color_fg(k <= 6 ? 10 : k <= 12 ? 11 : 14);
        // Compared as texts: a word standing twice is crossed off in both places.
        if (s.PAR2[SA] == s.PAR2[k]) s.UNC[k] = 1;
        if (s.UNC[k] == 1) con.color_fg(8);
        int row = 0, col = 0;
        list_place(k, row, col);
        at(con, row, col, s.PAR2[k]);
    }
}

void VISPARFLASH(Stato& s, Console& con, int16_t FO, int SA) {
    con.color_bg(FO);
    for (int k = 1; k <= 18; ++k) {
        if (s.PAR2[k] != s.PAR2[SA]) continue;
        int row = 0, col = 0;
        list_place(k, row, col);
        con.color_fg(31);
        at(con, row, col, s.PAR2[k]);
    }
}

void show_message(Console& con, const std::string& text) {
    // Expects at most 18 characters; a text of 13 starts at 61 + 2 = 63.
    at(con, kMessageRow, kMessageCol + (kMessageWidth - len(text)) / 2, text);
}

void start_sequence(Partita& g) {
    Stato& s = g.s;
    Console& con = g.con;
    con.color(14, s.FO);
    g.NB = 1;
    g.NA = 1;
    con.play("l30");
    con.say(is_numbers(s.TIPO2) ? "Si gioca: trova i diciotto numeri."
                                : "Si gioca: trova le diciotto parole.");
    for (int n = 3; n >= 1; --n) {
        con.play(s.SOU == 0 ? "O4AP2" : "P2");
        show_message(con, "* *" + num_item(n) + "* *");
    }
    if (s.SOU == 0) con.play("o5a");
    show_message(con, "S T A R T ! !");
    con.say("Via!");
    // A game with SALVA other than 0 keeps the minutes it already has. The clock starts after the
    // countdown, so those steps cost no playing time.
    if (s.SALVA == 0) s.MIN = s.TPO;
    start_clock(g);
    con.play("P1P30");
    // Thirteen blanks are centred to the same place as the 13 characters of the start message and
    // wipe it exactly.
    show_message(con, spaces(13));
}

}  // namespace tp
