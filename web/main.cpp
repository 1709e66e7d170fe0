// The program in the browser: the page starts it on the player's first key or click.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/console.h"
#include "console/exit.h"
#include "game/main_loop.h"
#include "puzzle/codice.h"
#include "state/stato.h"
#include "web/page_input.h"
#include "web/web_backend.h"

namespace {

// The game's state; it outlives the game, so the page still shows the last puzzle's code
// once the game has ended.
std::unique_ptr<tp::Stato> running;
// The game's backend while it runs, for the page's files.
tp::WebBackend* page_backend = nullptr;
// The page's arguments, for page_puzzle.
int arg_count = 0;
char** args = nullptr;

}  // namespace

namespace tp {

// The page's address asks for a puzzle: --indirizzo ADDRESS AAAA-MM-GG, the address after
// its "#" and the page's local date (read as before 1 January 2000 when it cannot be read,
// as the terminal reads a clock set before 1970). The message that refuses it, "" when
// set. In namespace tp, as everything the game's waits may pass through.
std::string page_puzzle(Stato& s, Console& con) {
    if (arg_count == 4 && std::string_view(args[1]) == "--indirizzo") {
        return ask_address(s, con, args[2], read_date(args[3]).value_or(-1));
    }
    return "";
}

}  // namespace tp

// The page's call (share.js, exported by the build): the puzzle on the screen and the games
// completed, in the fields of web/page_input.h: code, type, day (AAAA-MM-GG or empty),
// completed, last time (TEM), the result to share of that time and the days played after
// a game of a day's puzzle (both in code page 437); code, type, day and result empty
// before the first puzzle and for a resumed one.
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
    f[at(PuzzleField::days)] = running->days_line;
    for (const std::string& v : f) info += (&v == f.data() ? "" : "\t") + v;
    return info.c_str();
}

// The page's call when its address changes while the game runs (exported by the build):
// the address after its "#" and the page's local date AAAA-MM-GG. The next new game plays
// what it asks, or (an empty address, or one refused) draws from the clock again. The
// message that refuses it in code page 437, "" when set.
extern "C" const char* web_ask(const char* address, const char* today) {
    static std::string said;
    said.clear();
    if (!running || page_backend == nullptr) return "";
    running->next_puzzle = tp::PuzzleId();
    running->next_day = -1;
    tp::HeadlessBackend none(page_backend->files());
    tp::Console con(none, ".");
    try {
        said = tp::ask_address(*running, con, address, tp::read_date(today).value_or(-1));
    } catch (const tp::ProgramExit& e) {
        said = e.message;
    }
    if (!said.empty()) {
        running->next_puzzle = tp::PuzzleId();
        running->next_day = -1;
    }
    return said.c_str();
}

int main(int argc, char** argv) {
    tp::WebBackend backend;
    page_backend = &backend;
    running = std::make_unique<tp::Stato>();
    arg_count = argc;
    args = argv;
    return tp::run_game(backend, *running, tp::page_puzzle);
}
