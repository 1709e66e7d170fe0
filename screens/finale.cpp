#include "screens/finale.h"

#include "console/console.h"
#include "console/exit.h"
#include "console/text.h"

namespace tp {

namespace {

// One key answering a question; an extended key (character 0 and its scan code)
// is swallowed whole so that no scan-code letter answers in its place.
std::string answer_key(Console& con) {
    for (;;) {
        std::string k = con.wait_key();
        if (k != chr(0)) return k;
        con.wait_key();
    }
}

}  // namespace

void ESCDOS(Stato& s, Console& con, int RIGA, int COLONNA, int COLESC) {
    con.show_cursor(false);
    con.color_fg(COLESC);
    con.locate(RIGA, COLONNA);
    con.print_line("Esci al DOS (S/N)?");
    for (;;) {
        std::string k = lcase(answer_key(con));
        if (k == "s") FINALE(s, con);
        if (k == "n") {
            con.locate(RIGA, COLONNA);
            con.print_line(spaces(18));
            return;
        }
    }
}

void FINALE(Stato& s, Console& con) {
    con.color_bg(0);
    con.cls();
    con.color_fg(7);
    con.locate(2, 1);
    con.print("Grazie per aver giocato a ");
    con.color_fg(30);
    con.print_line("T R A M A P A R O L E !!!!");
    if (s.SOU == 0) con.play("l50o3ga#ga#ga#ga#");
    con.color(7, 0);
    throw ProgramExit{0, ""};
}

}  // namespace tp
