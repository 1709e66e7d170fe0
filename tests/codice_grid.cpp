// The puzzles that codes name, as the terminal edition makes them from the delivered
// word files: for the browser test, which compares the page's grids with these.
// Usage: codice_grid CODICE...   or   codice_grid --oggi AAAA-MM-GG TIPO2
// Prints, for each puzzle, its code, the 19 rows of the grid and the 18 entries.
// codice_grid --code TIPO2 SEED prints the code of that seed with the delivered list;
// codice_grid --tables the search types and the codes' limits as JSON, for the tests
// to read the tables they test.
#include <cstdio>
#include <optional>
#include <string>

#include "puzzle/caso.h"
#include "puzzle/codice.h"
#include "puzzle/leginiz.h"
#include "state/search_types.h"
#include "state/stato.h"
#include "test_world/test_world.h"

namespace {

void print(const tp::Stato& s) {
    std::printf("%s\n", tp::code_text(s.puzzle).c_str());
    for (int r = 1; r <= 19; ++r) {
        std::string row;
        for (int c = 1; c <= 17; ++c) row += s.RI[r][c];
        std::printf("%s\n", row.c_str());
    }
    for (int u = 1; u <= 18; ++u) std::printf("%s\n", s.PAR2[u].c_str());
}

void make(tp::Stato& s, tp::TestWorld& w, int type) {
    s.TIPO2 = static_cast<int16_t>(type);
    tp::LEGINIZ(s);
    tp::CASO(s, w.con);
    print(s);
}

const char* reader(tp::Conversion c) { return c == tp::Conversion::latin1 ? "latin1" : "none"; }

void print_tables() {
    std::printf("{\"types\": [");
    for (const tp::SearchType& t : tp::kSearchTypes) {
        std::printf(
            "%s\n  {\"TIPO2\": %d, \"label\": \"%s\", \"row\": %d, \"file\": \"%s\", "
            "\"reader\": \"%s\", \"family\": \"%s\"}",
            &t == tp::kSearchTypes ? "" : ",", t.TIPO2, t.label, t.row, t.file,
            reader(t.conversion), t.family == tp::Family::words ? "words" : "numbers");
    }
    std::printf("\n],\n\"seeds\": %d, \"clock_ticks\": %d, \"day_base\": %d}\n", tp::kSeeds,
                tp::kClockTicks, tp::kDayBase);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--tables") {
        print_tables();
        return 0;
    }
    tp::TestWorld w;
    for (const tp::SearchType& t : tp::kSearchTypes) {
        if (*t.file) w.put_data_file(t.file);
    }
    if (argc == 4 && std::string(argv[1]) == "--code") {
        tp::PuzzleId p;
        p.TIPO2 = static_cast<int16_t>(std::stoi(argv[2]));
        p.seed = std::stoi(argv[3]);
        p.list = tp::word_file_check(w.con, p.TIPO2);
        std::printf("%s\n", tp::code_text(p).c_str());
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--oggi") {
        std::optional<int32_t> day = tp::read_date(argv[2]);
        if (!day) return 2;
        tp::Stato s;
        tp::ask_day(s, *day);
        make(s, w, std::stoi(argv[3]));
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        tp::Stato s;
        std::string refused = tp::ask_code(s, w.con, argv[i]);
        if (!refused.empty()) {
            std::fprintf(stderr, "%s: %s\n", argv[i], refused.c_str());
            return 2;
        }
        make(s, w, s.next_puzzle.TIPO2);
    }
    return 0;
}
