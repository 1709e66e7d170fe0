#include "game/main_loop.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "play/gioco.h"
#include "puzzle/caso.h"
#include "puzzle/leginiz.h"
#include "screens/finale.h"
#include "screens/intro.h"
#include "screens/presenta.h"
#include "screens/ricer.h"
#include "screens/selez.h"
#include "state/search_types.h"
#include "store/salva.h"

namespace tp {

// The settings and flag files are made with their delivered values when a player's
// folder lacks them; word lists and records files are never made up.
void ensure_delivered_files(Console& con) {
    std::vector<std::string> written = {"salva.dt", "contr.dt", "colori.col", "impo.dxl",
                                        "ricer.tip"};
    for (const RecordsFamily& f : kFamilies) written.emplace_back(f.records);
    con.discard_unfinished_writes(written);
    auto make = [&con](const std::string& name, std::initializer_list<Item> items) {
        if (con.file_exists(name)) return;
        con.open_output(name);
        con.write_record(items);
        con.close_file();
    };
    make("colori.col", {1, 7, 2, 1, 10});
    make("impo.dxl", {1});
    make("ricer.tip", {" 1"});
    make("contr.dt", {0});
}

bool earns_top_ten(const Stato& s) { return s.PERSO == 0 && (s.SCO == 0 || s.SCO >= s.TEM); }

void main_loop(Stato& s, Console& con) {
    ensure_delivered_files(con);
    INTRO(s, con);
    for (;;) {
        s.PANU = 0;
        s.NNN = 0;
        con.show_cursor(false);
        s.SALVA = 0;
        PRESENTA(s, con);
        if (s.SALVA == 0) {
            RICER(s, con, s.next_puzzle.TIPO2);
            LEGINIZ(s);
            CASO(s, con);
        } else {
            // The search type is not saved: a resumed game keeps the last one chosen.
            LEGREGFILE(s, con, 1, "salva.dt");
            // Nor is its seed: its code is not known.
            s.puzzle = PuzzleId();
        }
        s.NOMSELEZ = records_file(s.TIPO2);
        GIOCO(s, con);
        if (s.PERSO == 0) ++s.completed;
        if (earns_top_ten(s)) SELEZ(s, con, s.TEM, 0);
        if (s.GI == "n") FINALE(s, con);
    }
}

}  // namespace tp
