// The program in the browser: the page starts it on the player's first key or click.

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "console/console.h"
#include "console/exit.h"
#include "game/main_loop.h"
#include "puzzle/codice.h"
#include "state/stato.h"
#include "web/web_backend.h"

namespace {

// The game's state; it outlives the game, so the page still shows the last puzzle's code
// once the game has ended.
std::unique_ptr<tp::Stato> running;

// The page's address asks for a puzzle: --partita CODICE, or --oggi AAAA-MM-GG (the
// page's local date). The message that refuses it, "" when set.
std::string ask_puzzle(tp::Stato& s, tp::Console& con, int argc, char** argv) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--partita") return tp::ask_code(s, con, value);
        if (option == "--oggi") {
            std::optional<int32_t> day = tp::read_date(value);
            if (!day) return "data non valida: " + value;
            tp::ask_day(s, *day);
        }
    }
    return "";
}

}  // namespace

// The page's call (share.js, exported by the build): the puzzle on the screen and the games
// completed, as code, type, day (AAAA-MM-GG or empty), completed, last time (TEM) separated by
// tabs; code, type and day empty before the first puzzle and for a resumed one.
extern "C" const char* web_puzzle_info() {
    static std::string info;
    info.clear();
    if (!running) return "";
    const tp::PuzzleId& p = running->puzzle;
    if (p.TIPO2 != 0) {
        const int32_t day = tp::day_of(p);
        info = tp::code_text(p) + "\t" + std::to_string(p.TIPO2) + "\t" +
               (day >= 0 ? tp::date_text(day) : "");
    } else {
        info = "\t\t";
    }
    info += "\t" + std::to_string(running->completed) + "\t" + std::to_string(running->TEM);
    return info.c_str();
}

int main(int argc, char** argv) {
    tp::WebBackend backend;
    tp::Console con(backend, ".");
    try {
        auto s = std::make_unique<tp::Stato>();
        if (std::string refused = ask_puzzle(*s, con, argc, argv); !refused.empty()) {
            backend.finish(con.screen(), 2, "tramaparole: " + refused);
            return 2;
        }
        running = std::move(s);
        tp::main_loop(*running, con);
    } catch (const tp::ProgramExit& e) {
        backend.finish(con.screen(), e.status, e.message);
        return e.status;
    } catch (const std::exception& e) {
        backend.finish(con.screen(), 1, e.what());
        return 1;
    }
}
