#include "game/main_loop.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/console.h"
#include "console/exit.h"
#include "play/gioco.h"
#include "puzzle/caso.h"
#include "puzzle/codice.h"
#include "puzzle/leginiz.h"
#include "screens/finale.h"
#include "screens/intro.h"
#include "screens/presenta.h"
#include "screens/ricer.h"
#include "screens/selez.h"
#include "state/game_files.h"
#include "state/search_types.h"
#include "store/giorni.h"
#include "store/salva.h"

namespace tp {

// The settings and flag files are made with their delivered values when a player's
// folder lacks them; word lists and records files are never made up. The files the game
// writes (state/game_files.h) lose the twins of writes cut short.
void ensure_delivered_files(Console& con) {
    std::vector<std::string> written;
    for (const GameFile& f : game_files()) {
        if (!f.by.empty()) written.emplace_back(f.name);
    }
    con.discard_unfinished_writes(written);
    auto make = [&con](const GameFile& f, std::initializer_list<Item> items) {
        if (con.file_exists(f.name)) return;
        con.open_output(f.name);
        con.write_record(items);
        con.close_file();
    };
    make(kColoursFile, {1, 7, 2, 1, 10});
    make(kSoundFile, {1});
    make(kSearchTypeFile, {" 1"});
    make(kSavedFlagFile, {0});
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
            LEGREGFILE(s, con, 1, kSavedGameFile.name);
            // Nor is its seed: its code is not known.
            s.puzzle = PuzzleId();
        }
        s.NOMSELEZ = records_file(s.TIPO2);
        GIOCO(s, con);
        if (s.PERSO == 0) ++s.completed;
        if (const int32_t day = day_of(s.puzzle); day >= 0) {
            s.days_line = note_day(con, {day, s.TIPO2, s.PANU, s.TEM / 100 * 60 + s.TEM % 100});
        }
        if (earns_top_ten(s)) SELEZ(s, con, s.TEM, 0);
        if (s.GI == "n") FINALE(s, con);
    }
}

int run_game(Backend& backend, Stato& s, Prepare prepare) {
    Console con(backend, ".");
    try {
        if (prepare != nullptr) {
            if (const std::string refused = prepare(s, con); !refused.empty()) {
                backend.end(con.screen(), 2, "tramaparole: " + refused, false);
                return 2;
            }
        }
        main_loop(s, con);
    } catch (const ProgramExit& e) {
        backend.end(con.screen(), e.status, e.message, false);
        return e.status;
    } catch (const std::exception& e) {
        backend.end(con.screen(), 1, e.what(), true);
        return 1;
    }
}

}  // namespace tp
