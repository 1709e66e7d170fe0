#include "puzzle/caso.h"

#include <string>

#include "console/console.h"
#include "console/text.h"

namespace tp {

namespace {

// Far more start cells than any word needs in this grid; reaching it means the free
// cells left cannot take the word.
constexpr long kMaxAttempts = 100000;

// The integer part of a random number times n: 0 to n - 1.
int draw(Console& con, int n) { return static_cast<int>(con.rnd() * n); }

struct WordFile {
    const char* name;
    int size;
    int block;
};

WordFile word_file(int tipo) {
    switch (tipo) {
        case 1:
            return {"parole.dt", 144, 16};
        case 2:
            return {"parole2.dt", 144, 16};
        case 3:
            return {"parole3.dt", 72, 8};
        case 4:
            return {"parole4.dt", 72, 8};
        case 5:
            return {"parole5.dt", 72, 8};
        default:
            return {"", 0, 0};
    }
}

std::string make_number(Console& con, int digits) {
    std::string n = chr(draw(con, 9) + 1 + '0');
    for (int k = 2; k <= digits; ++k) n += chr(draw(con, 10) + '0');
    return n;
}

void place_words(Stato& s, Console& con, WordPlace* where) {
    int tries = 0;  // start cells tried in the current direction, 0 to 3
    for (int u = 18; u >= 1; --u) {
        const std::string& word = s.PAR2[u];
        int n = len(word);
        long attempts = 0;
        int d = 0, dr = 0, dc = 0, A = 0, B = 0, M = 0;
        bool new_direction = true;
        for (;;) {
            if (new_direction) {
                d = draw(con, 8) + 1;
                dr = d <= 2 ? 0 : 1;
                dc = d == 3 || d == 4 ? 0 : (d >= 7 ? -1 : 1);
                A = d == 3 || d == 4 ? 0 : n;
                B = d <= 2 ? 0 : n;
                M = d >= 7 ? n : 0;
                new_direction = false;
            }
            if (++tries == 3) {
                tries = 0;
                new_direction = true;
                continue;
            }
            if (++attempts > kMaxAttempts) {
                con.fatal("Cannot place word " + std::to_string(u) + " \"" + word +
                          "\" in the grid");
            }
            int c0 = draw(con, 17 - A) + 1 + M;
            int r0 = draw(con, 19 - B) + 1;
            int k = 1;
            for (; k <= n; ++k) {
                int r = r0 + k * dr, c = c0 + k * dc;
                if (!s.RI[r][c].empty() || s.LL[r][c] != 0) break;
                s.RI[r][c] = mid(word, d % 2 == 1 ? k : n + 1 - k, 1);
            }
            if (k > n) {
                if (where) where[u] = {r0, c0, d};
                break;
            }
            // A word never shares a cell, even where the letters agree: undo this attempt.
            for (int q = 1; q < k; ++q) {
                int r = r0 + q * dr, c = c0 + q * dc;
                if (s.LL[r][c] == 0) s.RI[r][c] = "";
            }
        }
        tries = 0;
    }
}

// One draw for every cell, also for those that hold a letter of a word.
void fill(Stato& s, Console& con) {
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) {
            int code;
            if (s.TIPO2 == 6) {
                code = draw(con, 9) + 49;
            } else {
                code = draw(con, 25) + 66;
                if (code >= 87 && code <= 89) code -= 8;  // W X Y become O P Q
                if (code == 74 || code == 75) code -= 5;  // J K become E F
            }
            if (s.RI[r][c].empty()) s.RI[r][c] = chr(code);
        }
    }
}

}  // namespace

void choose_words(Stato& s, Console& con) {
    if (s.TIPO2 == 6) {
        for (int p = 1; p <= 9; ++p) {
            // Two equal numbers would make a puzzle that cannot be completed.
            do {
                s.PAR2[2 * p - 1] = make_number(con, p + 3);
                s.PAR2[2 * p] = make_number(con, p + 3);
            } while (s.PAR2[2 * p - 1] == s.PAR2[2 * p]);
        }
        return;
    }
    int size = word_file(s.TIPO2).block;
    if (size == 0) return;  // no list for this search type: no words
    for (int b = 1; b <= 9; ++b) {
        int first = 1 + (b - 1) * size;
        int i, j;
        // Equal texts are drawn again like equal entries; the list check guarantees that a
        // block holds different words.
        do {
            i = draw(con, size) + first;
            j = draw(con, size) + first;
        } while (i == j || s.PAR[i] == s.PAR[j]);
        s.PAR2[2 * b - 1] = s.PAR[i];
        s.PAR2[2 * b] = s.PAR[j];
    }
}

void make_puzzle(Stato& s, Console& con, WordPlace* where) {
    choose_words(s, con);
    place_words(s, con, where);
    fill(s, con);
}

void CASO(Stato& s, Console& con) {
    if (s.TIPO2 < 1 || s.TIPO2 > 6) con.fatal("Unknown search type" + num_text(s.TIPO2));
    con.randomize(con.timer());
    if (s.TIPO2 != 6) {
        WordFile f = word_file(s.TIPO2);
        if (f.size == 144) {
            LEGPAR(s, con, f.name);
        } else {
            LEGPARTEDSPA(s, con, f.name);
        }
        check_word_list(s, con, f.name, f.size, f.block);
    }
    make_puzzle(s, con);
}

}  // namespace tp
