/*
 * Asks the player whether to leave and, on yes, shows the farewell and ends the program by
 * throwing ProgramExit, so the steps after the question run only on no and put the earlier prompt
 * back.
 */
#include "screens/finale.h"

#include "console/console.h"
#include "console/exit.h"
#include "console/prompt.h"
#include "console/text.h"

namespace tp {

void ESCDOS(Stato& s, Console& con, int RIGA, int COLONNA, int COLESC) {
    con.show_cursor(false);
    con.color_fg(COLESC);
    con.locate(RIGA, COLONNA);
    con.print_line("Esci al DOS (S/N)?");
    const Prompt before = con.prompt();
    con.say("Esci al DOS? S\x8D o no.");
    con.prompt(question_prompt("Esci al DOS?"));
    // An extended key is passed over whole, so that no scan-code letter answers.
    if (con.wait_whole_key("sn") == "s") FINALE(s, con);
    con.prompt(before);
    con.locate(RIGA, COLONNA);
    // The question is 18 characters long, so 18 blanks erase it exactly; COLESC stays the text
    // colour and the cursor stays hidden.
    con.print_line(spaces(18));
}

void FINALE(Stato& s, Console& con) {
    con.color_bg(0);
    con.cls();
    con.color_fg(7);
    con.locate(2, 1);
    con.print("Grazie per aver giocato a ");
    con.color_fg(30);
    con.print_line("T R A M A P A R O L E !!!!");
    con.prompt(Prompt{});
    con.say("Grazie per aver giocato a TRAMAPAROLE!");
    if (s.SOU == 0) con.play("l50o3ga#ga#ga#ga#");
    con.color(7, 0);
    throw ProgramExit{0, ""};
}

}  // namespace tp
