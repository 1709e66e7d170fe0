// The program in the browser: the page starts it on the player's first key or click.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "game/main_loop.h"
#include "puzzle/codice.h"
#include "state/stato.h"
#include "web/page_input.h"
#include "web/web_backend.h"

namespace {

// The game's state; it outlives the game, so the page still shows the last puzzle's code
// once the game has ended.
std::unique_ptr<tp::Stato> running;
// The page's arguments, for page_puzzle.
int arg_count = 0;
char** args = nullptr;

}  // namespace

namespace tp {

// The page's address asks for a puzzle: --partita CODICE, or --oggi AAAA-MM-GG (the
// page's local date). The message that refuses it, "" when set. In namespace tp, as
// everything the game's waits may pass through.
std::string page_puzzle(Stato& s, Console& con) {
    for (int i = 1; i + 1 < arg_count; i += 2) {
        const std::string option = args[i], value = args[i + 1];
        if (option == "--partita") return ask_code(s, con, value);
        if (option == "--oggi") {
            std::optional<int32_t> day = read_date(value);
            if (!day) return "data non valida: " + value;
            ask_day(s, *day);
        }
    }
    return "";
}

}  // namespace tp

// The page's call (share.js, exported by the build): the puzzle on the screen and the games
// completed, in the fields of web/page_input.h: code, type, day (AAAA-MM-GG or empty),
// completed, last time (TEM) and the result to share of that time (code page 437); code,
// type, day and result empty before the first puzzle and for a resumed one.
extern "C" const char* web_puzzle_info() {
    static std::string info;
    info.clear();
    if (!running) return "";
    using tp::at;
    using tp::PuzzleField;
    std::array<std::string, tp::kPuzzleFields.size()> f;
    const tp::PuzzleId& p = running->puzzle;
    if (p.TIPO2 != 0) {
        const int32_t day = tp::day_of(p);
        f[at(PuzzleField::code)] = tp::code_text(p);
        f[at(PuzzleField::type)] = std::to_string(p.TIPO2);
        f[at(PuzzleField::day)] = day >= 0 ? tp::date_text(day) : "";
        f[at(PuzzleField::result)] = tp::result_line(p, running->TEM);
    }
    f[at(PuzzleField::completed)] = std::to_string(running->completed);
    f[at(PuzzleField::time)] = std::to_string(running->TEM);
    for (const std::string& v : f) info += (&v == f.data() ? "" : "\t") + v;
    return info.c_str();
}

int main(int argc, char** argv) {
    tp::WebBackend backend;
    running = std::make_unique<tp::Stato>();
    arg_count = argc;
    args = argv;
    return tp::run_game(backend, *running, tp::page_puzzle);
}
