#include "screens/selez.h"

#include <algorithm>
#include <string>
#include <utility>

#include "console/console.h"
#include "console/prompt.h"
#include "console/text.h"
#include "screens/tramalet.h"
#include "state/search_types.h"

namespace tp {

namespace {

const std::string kPlaceholder = "--------------";
const std::string kHeavy = "\xCD";
const std::string kDots = "......................";  // the 22 places of the name field
// Row 25, under the frame: the wait for another game's write of the table, and its end
// when the player gives it up.
const std::string kWaitNotice =
    "Un'altra partita sta scrivendo i record: attendo... (Esc: rinuncio)";
const std::string kNotSaved = "Record non salvato.";

// `text` centred on row 25 in the colour `fg`; empty: the row blank again.
void notice(Console& con, int fg, const std::string& text) {
    con.color_fg(fg);
    con.locate(25, 1);
    con.print(spaces(80));
    con.locate(25, 1 + (80 - len(text)) / 2);
    con.print(text);
}

void draw_screen(Stato& s, Console& con, int BLUC) {
    if (BLUC == 1) con.show_cursor(false);
    con.cls();
    con.color(7, 0);
    con.locate(1, 1);
    con.print("\xC9" + repeat(kHeavy, 9) + "\xCB" + repeat(kHeavy, 58) + "\xCB" +
              repeat(kHeavy, 9) + "\xBB");
    for (int r = 2; r <= 22; ++r) {
        con.locate(r, 1);
        con.print("\xBA" + spaces(9) + "\xBA" + spaces(58) + "\xBA" + spaces(9) + "\xBA");
    }
    con.locate(23, 1);
    con.print("\xC8" + repeat(kHeavy, 9) + "\xCA" + repeat(kHeavy, 58) + "\xCA" +
              repeat(kHeavy, 9) + "\xBC");

    con.color_fg(2);
    con.locate(2, 15);
    con.print("\xC9" + repeat(kHeavy, 50) + "\xBB");
    for (int r = 3; r <= 14; ++r) {
        con.locate(r, 15);
        con.print("\xBA" + spaces(50) + "\xBA");
    }
    // With the two pieces below this makes row 15 one unbroken line: 15 to 25, 26 to 55 and 56 to
    // 66.
    con.locate(15, 26);
    con.print(repeat(kHeavy, 30));
    con.locate(15, 15);
    con.print("\xCC" + repeat(kHeavy, 9) + "\xCB");
    con.locate(15, 56);
    con.print("\xCB" + repeat(kHeavy, 9) + "\xB9");
    for (int r = 16; r <= 21; ++r) {
        for (int c : {15, 56}) {
            con.locate(r, c);
            con.print("\xBA" + spaces(9) + "\xBA");
        }
    }
    for (int c : {15, 56}) {
        con.locate(22, c);
        con.print("\xC8" + repeat(kHeavy, 9) + "\xBC");
    }

    TRAMALET(con, s.TIPO2, 0, 0);

    con.color_fg(14);
    con.locate(3, 31);
    con.print_line("Primi dieci posti:");
    if (BLUC == 0) {
        con.locate(18, 30);
        con.print_line("Inserisci il tuo nome:");
        con.color_fg(15);
        con.locate(20, 30);
        con.print_line(kDots);
    }
    for (int r : {24, 25}) {
        con.locate(r, 1);
        con.print(spaces(80));
    }
    con.color_fg(BLUC == 0 ? 15 : 14);
    con.locate(24, 29);
    con.print(std::string("- Tramaparole di ") + (is_numbers(s.TIPO2) ? "Numeri -" : "Parole -"));
}

// Entry N on row N + 4; `minutes` is the minutes part of `record_time`.
void show_entry(Console& con, int N, std::string name, const std::string& record_time,
                std::string minutes) {
    std::string seconds = right(record_time, 2);
    if (name == kPlaceholder) minutes = seconds = "--";
    int room = N == 10 ? 30 : 31;  // name and dots always end at column 51
    // A name too long for its row (only from a hand-edited file) is cut.
    name = left(name, room);
    con.color_fg(N == 1 ? 15 : N <= 5 ? 14 : 10);
    con.locate(N + 4, 17);
    con.print(num_text(N) + "\xF8 " + name + repeat(".", room - len(name)));
    // A time longer than four characters (hand-edited) stands where four would.
    con.tab(56 - std::min(len(record_time), 4));
    con.print(minutes + "," + seconds);
    con.tab(58);
    con.print_line("Minuti");
}

// Kept between redraws, so each redraw goes on from the letter and colour where the last one
// stopped.
struct Panels {
    int pos = 0;
    int colour = 0;
};

// The typed name, in upper case, fills both side panels in turning colours.
void refresh_panels(Console& con, Panels& p, const std::string& SOM) {
    for (int r = 2; r <= 22; ++r) {
        for (int c = 2; c <= 10; ++c) {
            p.pos += 1;
            // With an empty name this holds for every cell: the position stays 1 and blanks are
            // printed, so mid() is not called on nothing.
            if (p.pos > len(SOM)) {
                p.pos = 1;
                p.colour += 1;
            }
            if (p.colour < 11 || p.colour > 15) p.colour = 11;
            std::string ch = SOM.empty() ? " " : ucase(mid(SOM, p.pos, 1));
            con.color_fg(p.colour);
            con.locate(r, c);
            con.print(ch);
            // Columns 2 to 10 are repeated at 71 to 79.
            con.locate(r, c + 69);
            con.print(ch);
        }
    }
}

// A typed character as a reader says it.
std::string spoken(const std::string& k) { return k == " " ? "spazio" : k; }

std::string enter_name(Console& con) {
    std::string SOM;
    int L = 0;
    Panels panels;
    con.say("Nuovo record! Inserisci il tuo nome, poi Invio.");
    for (;;) {
        con.prompt(text_prompt("Inserisci il tuo nome:", 21, SOM));
        con.locate(20, 30 + L, true);
        std::string k = con.wait_whole_key();
        if (k[0] == '\0') continue;  // arrows, function keys and the mouse type nothing
        auto ch = static_cast<unsigned char>(k[0]);
        if (ch == 8) {
            if (L == 0) continue;
            con.say("Cancellato " + spoken(SOM.substr(SOM.size() - 1)));
            SOM.pop_back();
            con.color_fg(15);
            if (L == 21) {
                con.locate(20, 51);
                con.print(".");
            }
            con.locate(20, 29 + L);
            con.print(".");
            L -= 1;
            refresh_panels(con, panels, SOM);
        } else if (ch == 13) {
            if (L == 0) continue;
            con.color_fg(15);
            con.locate(20, 30);
            con.print_line(kDots);
            return SOM;
        } else if (ch == ' ' || (ch >= 48 && ch <= 122)) {
            con.color_fg(15);
            con.locate(20, 30 + L);
            con.print(k);
            L += 1;
            // The 22nd place shows the key but keeps nothing.
            if (L < 22) {
                SOM += k;
                con.say(spoken(k));
            } else {
                L = 21;
            }
            refresh_panels(con, panels, SOM);
        }
    }
}

// A double quote read from a hand-edited file could not be written back: it becomes '.
std::string without_quotes(std::string t) {
    for (char& c : t) {
        if (c == '"') c = '\'';
    }
    return t;
}

// "0530" from " 530": no leading blank, four digits at least.
std::string normalised(std::string t) {
    // For example, " 45" loses its blank and becomes "0045", while an empty text stays empty and a
    // longer one keeps its length.
    if (!t.empty() && t[0] == ' ') t.erase(0, 1);
    if (!t.empty() && t.size() < 4) t = std::string(4 - t.size(), '0') + t;
    return t;
}

// Entries 1 to 10 from the records file, shown on their rows when `show`.
void read_table(Console& con, const std::string& file, std::string NOME[], std::string SCORE[],
                bool show) {
    con.open_input(file);
    for (int N = 1; N <= 10; ++N) {
        NOME[N] = without_quotes(con.input_text());
        SCORE[N] = without_quotes(con.input_text());
        const std::string& t = SCORE[N];
        if (show) show_entry(con, N, NOME[N], t, len(t) == 4 ? left(t, 2) : left(t, 1));
    }
    con.close_file();
}

}  // namespace

void SELEZ(Stato& s, Console& con, int TEM, int BLUC) {
    std::string NOME[12];
    std::string SCORE[12];
    draw_screen(s, con, BLUC);
    read_table(con, s.NOMSELEZ, NOME, SCORE, true);

    const std::string family = is_numbers(s.TIPO2) ? "numeri" : "parole";
    if (BLUC == 1) {
        con.say("Primi dieci posti, Tramaparole di " + family + ". Premi un tasto per tornare.");
        const Prompt before = con.prompt();
        con.prompt(any_key_prompt());
        con.wait_whole_key();
        con.prompt(before);
        return;
    }

    const std::string name = enter_name(con);
    // The new time goes into the table as stored now, not as shown: another game in
    // this folder may have stored its record meanwhile. Read, insert and write are one
    // step under the lock. Its place follows the same rule, and ten faster or equal
    // times stored meanwhile drop it, as ten stored before would have.
    LockWait wait;
    wait.say = [&con] {
        notice(con, 14, kWaitNotice);
        con.say(kWaitNotice);
        Prompt give_up;
        give_up.kind = Prompt::Kind::keys;
        give_up.keys = {esc_key()};
        con.prompt(give_up);
    };
    wait.clear = [&con] { notice(con, 14, ""); };
    if (!con.lock_file(s.NOMSELEZ, wait)) {
        notice(con, 12, kNotSaved);
        con.say(kNotSaved);
        con.prompt(any_key_prompt());
        con.show_cursor(false);
        con.wait_whole_key();
        return;
    }
    // The table on screen is the one stored until the new one is; one removed since
    // the screen was drawn is the one read then.
    if (con.file_exists(s.NOMSELEZ)) read_table(con, s.NOMSELEZ, NOME, SCORE, true);
    NOME[11] = name;
    SCORE[11] = num_text(TEM);
    // Ten bubble passes; equal times keep their order, so a new time goes below them.
    for (int pass = 0; pass < 10; ++pass) {
        for (int i = 1; i <= 10; ++i) {
            if (val(SCORE[i]) > val(SCORE[i + 1])) {
                std::swap(NOME[i], NOME[i + 1]);
                std::swap(SCORE[i], SCORE[i + 1]);
            }
        }
    }
    con.open_output(s.NOMSELEZ);
    for (int N = 1; N <= 10; ++N) {
        SCORE[N] = normalised(SCORE[N]);
        con.write_record({NOME[N], SCORE[N]});
    }
    con.close_file();
    con.unlock_file();
    for (int N = 1; N <= 10; ++N) show_entry(con, N, NOME[N], SCORE[N], left(SCORE[N], 2));
    con.show_cursor(false);
    con.say("Primi dieci posti aggiornati, Tramaparole di " + family + ". Premi un tasto.");
    con.prompt(any_key_prompt());
    con.wait_whole_key();
}

}  // namespace tp
