/*
 * Runs the settings menu: reads the saved values from two files, corrects those outside their
 * cycles, draws the menu with two sample puzzles, then loops on keys until Space, when the values
 * are saved. The row PP links the parts: it places the arrow, picks the menu item and tells
 * change() which field of Stato to alter. Values reach the screen through the name tables, and
 * settings_prompt reads them back from the screen cells, so drawing must come before the prompt.
 * Helpers set only the text colour and rely on background 0, which PUZZLE restores before it
 * returns.
 */
#include "play/settings.h"

#include "console/console.h"
#include "console/keys.h"
#include "console/prompt.h"
#include "console/text.h"
#include "screens/finale.h"
#include "state/game_files.h"

namespace tp {

namespace {

// One value of a setting: its name as first drawn, after Enter, and its colour.
struct Nome {
    int16_t value;
    const char* drawn;
    // Padded where `drawn` may be shorter: after Enter the name lands on the previous one and must
    // cover it, as "Nero " covers the last letter of "Rosso".
    const char* stepped;
    // Colour of the name in the menu, not always the value itself: value 0 is written in 7, since
    // 0 on the black menu would not show.
    int colour;
};

// Each list is in the order Enter steps through it.
constexpr Nome kIM[] = {{1, "Si", "Si", 15}, {2, "No", "No", 7}};
constexpr Nome kFO[] = {{0, "Nero", "Nero ", 7},
                        {1, "Blu", "Blu  ", 3},
                        {6, "Beige", "Beige", 6},
                        {4, "Rosso", "Rosso", 12}};
constexpr Nome kFR[] = {{1, "Blu", "Blu   ", 3},
                        {10, "Verde", "Verde ", 10},
                        {11, "Celeste", "Celeste", 11},
                        {7, "Bianco", "Bianco ", 15},
                        {0, "Nero", "Nero  ", 7}};
// Values run 1 to 4 without gaps because change() steps CR by adding 1. Both names are padded
// alike, so COLORCR can use `drawn` after Enter too; kCC follows the same two rules from 0 to 4.
constexpr Nome kCR[] = {{1, "Blu    ", "Blu    ", 1},
                        {2, "Verde  ", "Verde  ", 2},
                        {3, "Azzurro", "Azzurro", 11},
                        {4, "Rosso  ", "Rosso  ", 12}};
constexpr Nome kCC[] = {{0, "nero ", "nero ", 7},
                        {1, "Blu  ", "Blu  ", 3},
                        {2, "Beige", "Beige", 6},
                        {3, "Verde", "Verde", 10},
                        {4, "Rosso", "Rosso", 4}};

template <size_t N>
const Nome* find(const Nome (&list)[N], int16_t v) {
    for (const Nome& n : list) {
        if (n.value == v) return &n;
    }
    // Not in the list: write_name then writes nothing, step changes nothing and in_cycle falls
    // back to the first value.
    return nullptr;
}

// A hand-edited value outside its cycle becomes the first value of the cycle.
template <size_t N>
int16_t in_cycle(const Nome (&list)[N], int16_t v) {
    return find(list, v) ? v : list[0].value;
}

template <size_t N>
void write_name(Console& con, const Nome (&list)[N], int16_t v, bool stepped) {
    if (const Nome* n = find(list, v)) {
        con.color_fg(n->colour);
        con.print_line(stepped ? n->stepped : n->drawn);
    }
}

// The next value of a cycle, written at the cursor as its name after Enter.
template <size_t N>
void step(Console& con, const Nome (&list)[N], int16_t& v) {
    for (size_t i = 0; i < N; ++i) {
        if (list[i].value == v) {
            // The modulo closes the cycle: FO 4 is at index 3 of 4, (3 + 1) % 4 is 0, so the next
            // value is 0, "Nero ".
            const Nome& next = list[(i + 1) % N];
            v = next.value;
            con.color_fg(next.colour);
            con.print_line(next.stepped);
            return;
        }
    }
}

const std::string kFull = "\xDB";
const std::string kHeavy = "\xCD";

// Entry i belongs to row 5 + 2 * i. The columns where values are written are fixed numbers that
// follow from these lengths, so a changed label needs its column changed as well.
const char* const kLabels[] = {"Salva Impostazioni:",        "Colore Fondo:",
                               "Colore Fondo Riquadro:",     "Colore Cornice Riquadro:",
                               "Colore Caratteri Riquadro:", "Tempo di gioco in minuti:"};

// The six settings as the frame shows them now, name and value, the value read back
// from the row this screen wrote it on, after its name.
Prompt settings_prompt(const Console& con, int PP) {
    std::vector<std::string> items;
    for (size_t i = 0; i < 6; ++i) {
        const auto& row = con.screen().cells()[4 + 2 * i];
        std::string value;
        // Indexes here start at 0, screen columns at 1. "Colore Fondo:" has 13 characters, so
        // reading starts at index 36, which is column 37, where FO is written. Stopping before 55
        // leaves out the arrow in column 56.
        for (size_t c = 23 + std::string_view(kLabels[i]).size(); c < 55; ++c) {
            value += static_cast<char>(row[c].ch);
        }
        items.push_back(std::string(kLabels[i]) + " " + trim(value));
    }
    return menu_prompt("Impostazioni", items, (PP - 5) / 2,
                       {enter_key(), {"Spazio", key::space}, esc_key()});
}

void draw_frame(Console& con) {
    con.color_fg(2);
    con.locate(4, 22);
    con.print_line("\xC9" + repeat(kHeavy, 34) + "\xBB");
    // Each pass draws a setting row and the divider under it, the last one on row 16; row 17 is
    // left for the key help. The labels come afterwards, since these blanks would erase them.
    for (int r = 5; r <= 15; r += 2) {
        con.locate(r, 22);
        con.print_line("\xBA" + spaces(34) + "\xBA");
        con.locate(r + 1, 22);
        con.print_line("\xCC" + repeat(kHeavy, 34) + "\xB9");
    }
    con.locate(17, 22);
    con.print_line("\xBA" + spaces(34) + "\xBA");
    con.locate(18, 22);
    con.print_line("\xC8" + repeat(kHeavy, 34) + "\xBC");

    con.color_fg(10);
    for (int i = 0; i < 6; ++i) {
        con.locate(5 + 2 * i, 24);
        con.print_line(kLabels[i]);
    }
    con.locate(17, 24);
    con.print("****");
    con.tab(52);
    con.print_line("****");
    con.color_fg(11);
    con.locate(17, 29);
    con.print_line("<SPAZIO>");
    con.color_fg(14);
    con.locate(17, 38);
    con.print_line("=inizio gioco");
}

// `tail` wipes the leftover digit when 30 is followed by the shorter 5.
void write_tpo(Console& con, int16_t TPO, const std::string& tail) {
    con.color_fg(14);
    con.locate(15, 49);
    con.print_line(num_item(TPO) + tail);
}

// Enter on the row of PP.
void change(Stato& s, Console& con, int PP) {
    switch (PP) {
        case 5:
            ++s.IM;
            if (s.IM == 3) s.IM = 1;
            con.locate(5, 43);
            write_name(con, kIM, s.IM, true);
            con.tone(2200, ticks(0.6));
            // IM and TPO do not affect the samples, so their cases return here and skip the redraw
            // of PUZZLE at the end.
            return;
        case 7:
            con.locate(7, 37);
            step(con, kFO, s.FO);
            break;
        case 9:
            con.locate(9, 46);
            step(con, kFR, s.FR);
            // The panel never turns the colour of its letters.
            if (s.FR == 0 && s.CC == 0) {
                // step() has already stored and printed the clashing value, so the name is written
                // again over it. With CC 0, FR goes 7, 0, then at once 1; with CC 1 it goes 0, 1,
                // then 10. The two corrections cannot follow each other, as they need different
                // CC.
                s.FR = 1;
                con.locate(9, 46);
                write_name(con, kFR, s.FR, true);
            }
            if (s.FR == 1 && s.CC == 1) {
                s.FR = 10;
                con.locate(9, 46);
                write_name(con, kFR, s.FR, true);
            }
            break;
        case 11:
            ++s.CR;
            if (s.CR == 5) s.CR = 1;
            con.locate(11, 48);
            COLORCR(con, s.CR);
            break;
        case 13:
            ++s.CC;
            if (s.CC == 5) s.CC = 0;
            // Unlike FR, the clash is settled before anything is printed: with FR 0, CC 4 becomes
            // 5, then 0, then 1, and only that name appears.
            if (s.FR == 0 && s.CC == 0) s.CC = 1;
            if (s.FR == 1 && s.CC == 1) s.CC = 2;
            con.locate(13, 50);
            COLORCC(con, s.CC);
            break;
        case 15:
            ++s.TPO;
            if (s.TPO == 31) s.TPO = 5;
            write_tpo(con, s.TPO, " ");
            con.tone(2000, ticks(0.6));
            return;
        default:
            return;
    }
    con.tone(2200, ticks(0.6));
    PUZZLE(con, s.FO, s.CR, s.FR, s.CC);
}

}  // namespace

void settings_screen(Stato& s, Console& con) {
    con.color_bg(0);
    s.PERSO = 1;
    con.cls();
    con.show_cursor(false);
    draw_frame(con);

    con.open_input(kColoursFile.name);
    // The order must match the record in save_settings: FR comes before CR here, while PUZZLE
    // takes CR before FR.
    s.FO = con.input_int();
    s.FR = con.input_int();
    s.CR = con.input_int();
    s.CC = con.input_int();
    s.TPO = con.input_int();
    con.close_file();
    con.open_input(kSoundFile.name);
    s.IM = con.input_int();
    con.close_file();
    // Must precede the drawing and the key loop: a value missing from its list would show no name,
    // and step() could never move it on.
    s.IM = in_cycle(kIM, s.IM);
    s.FO = in_cycle(kFO, s.FO);
    s.FR = in_cycle(kFR, s.FR);
    s.CR = in_cycle(kCR, s.CR);
    s.CC = in_cycle(kCC, s.CC);
    if (s.TPO < 5 || s.TPO > 30) s.TPO = 5;

    int PP = 5;
    con.locate(5, 43);
    write_name(con, kIM, s.IM, false);
    con.locate(7, 37);
    write_name(con, kFO, s.FO, false);
    con.locate(9, 46);
    write_name(con, kFR, s.FR, false);
    con.locate(11, 48);
    COLORCR(con, s.CR);
    con.locate(13, 50);
    COLORCC(con, s.CC);
    write_tpo(con, s.TPO, "");
    PUZZLE(con, s.FO, s.CR, s.FR, s.CC);

    con.say("Impostazioni. Su e gi\x97 per scegliere, Invio per cambiare, Spazio per iniziare.");
    // No row is 0, so the first pass speaks the starting row.
    int said = 0;  // the row said last
    for (;;) {
        con.color_fg(14);
        con.locate(PP, 56);
        con.print_line(chr(27));
        const Prompt p = settings_prompt(con, PP);
        // Compares with the prompt of the previous pass, so it must run before con.prompt(p)
        // replaces it. A new row or a changed value is spoken; a key that alters neither stays
        // silent.
        if (PP != said || p.items != con.prompt().items)
            con.say(p.items[static_cast<size_t>(p.chosen)]);
        said = PP;
        con.prompt(p);
        // Nothing moves on this screen: sleep until a key comes.
        std::string k = con.wait_whole_key();
        if (k == key::esc) ESCDOS(s, con, 20, 32, 14);
        if (k == " ") break;
        if (k == key::enter) change(s, con, PP);
        char last = k.back();
        if (last == 'H' || last == 'P') {
            // Erase the arrow while PP still holds its old row.
            con.locate(PP, 56);
            con.print_line(" ");
            PP += last == 'H' ? -2 : 2;
        }
        // Wraps at both ends: down from 15 gives 17, then 5; up from 5 gives 3, then 15.
        if (PP > 15) PP = 5;
        if (PP < 5) PP = 15;
    }
    save_settings(s, con);
}

void save_settings(Stato& s, Console& con) {
    con.open_output(kSoundFile.name);
    con.write_record({s.IM});
    con.close_file();
    // IM itself is written above in either case, so a choice of "No" is remembered. The colours
    // and TPO then stay in Stato, but the file keeps its earlier values, which settings_screen
    // reads back next time.
    if (s.IM == 1) {
        con.open_output(kColoursFile.name);
        con.write_record({s.FO, s.FR, s.CR, s.CC, s.TPO});
        con.close_file();
    }
}

int PUZZLE(Console& con, int16_t& FOND, int16_t& COR, int16_t& FON, int16_t& CAR) {
    static const char* const kLetters[] = {
        "A E R E O I", "B N O R L L", "H E S I I I", "I A P K O A", "L M O A T D", "Q O N E V G",
        "V R C M I O", "T E I U N L", "H A N C O A", "F M H L E X", "S D A D O I"};
    static const char* const kDigits[] = {
        "1 0 4 2 5 6", "2 5 8 9 3 2", "5 7 3 1 8 9", "6 8 1 0 5 2", "0 2 1 1 3 8", "5 4 7 9 9 3",
        "2 6 7 8 2 1", "1 1 2 4 9 8", "0 0 3 4 1 7", "1 4 6 4 9 2", "1 7 5 2 4 9"};
    int16_t ink = grid_letter_colour(CAR);
    // Offset 0 draws the letters on the right, 55 the digits on the left: the grid text starts at
    // column 62 or at 62 - 55 = 7.
    for (int offset : {0, 55}) {
        con.color_fg(FOND);
        for (int r = 4; r <= 18; ++r) {
            con.locate(r, 59 - offset);
            con.print_line(repeat(kFull, 17));
        }
        con.color(COR, FON);
        con.locate(5, 60 - offset);
        con.print_line(kFull + repeat("\xDF", 13) + kFull);
        for (int r = 6; r <= 16; ++r) {
            con.locate(r, 60 - offset);
            con.print_line(kFull + spaces(13) + kFull);
        }
        con.locate(17, 60 - offset);
        con.print(kFull + repeat("\xDC", 13) + kFull);
        con.color(ink, FON);
        for (int r = 6; r <= 16; ++r) {
            con.locate(r, 62 - offset);
            con.print_line(offset == 0 ? kLetters[r - 6] : kDigits[r - 6]);
        }
    }
    struct Found {
        int row, col;
        const char* text;
    };
    // Absolute screen positions, drawn over the samples, so each text must repeat what is already
    // there. Grid letters are two columns apart: the V of "Q O N E V G" on row 11 is the fifth, at
    // 62 + 2 * 4 = 70.
    static const Found kFound[] = {
        {6, 62, "A E R E O"}, {7, 11, "8 9 3 2"},  {9, 11, "1"},       {10, 13, "9"}, {11, 15, "2"},
        {12, 17, "8"},        {16, 64, "D A D O"}, {16, 7, "1 7 5 2"}, {11, 70, "V"}, {12, 70, "I"},
        {13, 70, "N"},        {14, 70, "O"},       {9, 7, "6"},        {10, 7, "0"},  {11, 7, "5"},
        {12, 7, "2"},         {13, 7, "1"},        {9, 64, "A"},       {10, 64, "M"}, {11, 64, "O"},
        {12, 64, "R"},        {13, 64, "E"}};
    // Ink and panel colours swapped, which shows the found words inverse.
    con.color(FON, ink);
    for (const Found& f : kFound) {
        con.locate(f.row, f.col);
        con.print_line(f.text);
    }
    // The menu writes its names without setting a background, so leaving FON or ink here would
    // colour them.
    con.color_bg(0);
    return 0;
}

void COLORCR(Console& con, int16_t& CR) { write_name(con, kCR, CR, false); }

void COLORCC(Console& con, int16_t& CC) { write_name(con, kCC, CC, false); }

// Settings 2 and 3 stand for colours 6 and 10; 0, 1 and 4 are already colour numbers and pass
// through.
int16_t grid_letter_colour(int16_t CC) {
    if (CC == 2) return 6;
    if (CC == 3) return 10;
    return CC;
}

}  // namespace tp
