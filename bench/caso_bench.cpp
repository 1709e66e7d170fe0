// Puzzles generated per second, for every search type: the whole CASO (file read and
// check included) and the drawing part alone.
#include <chrono>
#include <cstdio>

#include "puzzle/caso.h"
#include "puzzle/leginiz.h"
#include "test_world/test_world.h"

int main() {
    using clock = std::chrono::steady_clock;
    const char* files[] = {"parole.dt", "parole2.dt", "parole3.dt", "parole4.dt", "parole5.dt"};
    tp::TestWorld w;
    for (const char* f : files) w.put_data_file(f);
    const int runs = 20000;
    long checksum = 0;
    for (int tipo = 1; tipo <= 6; ++tipo) {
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
