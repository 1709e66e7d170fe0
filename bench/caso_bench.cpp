// Puzzles generated per second, for every search type: the whole CASO (file read and
// check included) and the drawing part alone. Then the whole CASO on the disk, from the
// delivered Italian list and from the same list with 100 MB after it, in turn.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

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
    tp::TestWorld disk(tp::on_disk);
    disk.put_data_file("parole.dt");
    std::string list;
    std::getline(std::ifstream(disk.dir() + "/parole.dt"), list, '\0');
    disk.put_file("lunga.dt", list + std::string(100 << 20, 'X'));
    const char* names[] = {"parole.dt", "lunga.dt"};
    double took[2] = {0, 0};
    const int disk_runs = 2000;
    tp::Stato s;
    s.TIPO2 = 1;
    for (int i = 0; i < disk_runs; ++i) {
        for (int k = 0; k < 2; ++k) {
            tp::LEGINIZ(s);
            disk.backend.advance(tp::Micros(1000000));
            auto t0 = clock::now();
            tp::LEGPAR(s, disk.con, names[k]);
            tp::make_puzzle(s, disk.con);
            took[k] += std::chrono::duration<double>(clock::now() - t0).count();
            checksum += s.RI[10][9][0];
        }
    }
    std::printf(
        "on the disk, list read and puzzle: delivered %.1f us, with 100 MB after it %.1f us\n",
        took[0] / disk_runs * 1e6, took[1] / disk_runs * 1e6);
    std::printf("(checksum %ld)\n", checksum);
    return 0;
}
