// Puzzles generated per second, for every search type: the whole CASO (file read and
// check included) and the drawing part alone.
#include <chrono>
#include <cstdio>

#include "puzzle/caso.h"
#include "puzzle/leginiz.h"
#include "state/search_types.h"
#include "test_world/test_world.h"

int main() {
    using clock = std::chrono::steady_clock;
    tp::TestWorld w;
    for (const tp::SearchType& t : tp::kSearchTypes) {
        if (*t.file != '\0') w.put_data_file(t.file);
    }
    const int runs = 20000;
    long checksum = 0;
    for (const tp::SearchType& t : tp::kSearchTypes) {
        const int tipo = t.TIPO2;
        tp::Stato s;
        s.TIPO2 = static_cast<int16_t>(tipo);
        auto t0 = clock::now();
        for (int i = 0; i < runs; ++i) {
            tp::LEGINIZ(s);
            w.backend.advance(tp::Micros(1000000));  // a new clock tick, a new seed
            tp::CASO(s, w.con);
            checksum += s.RI[10][9][0];
        }
        double whole = std::chrono::duration<double>(clock::now() - t0).count();
        t0 = clock::now();
        for (int i = 0; i < runs; ++i) {
            tp::LEGINIZ(s);
            w.con.randomize(i);
            tp::make_puzzle(s, w.con);
            checksum += s.RI[10][9][0];
        }
        double drawing = std::chrono::duration<double>(clock::now() - t0).count();
        std::printf("search type %d: CASO %8.0f puzzles/s, drawing only %8.0f puzzles/s\n", tipo,
                    runs / whole, runs / drawing);
    }
    std::printf("(checksum %ld)\n", checksum);
    return 0;
}
