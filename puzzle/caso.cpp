#include "puzzle/caso.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/text.h"
#include "puzzle/codice.h"
#include "state/search_types.h"

namespace tp {

namespace {

// Far more start cells than any word needs in this grid; reaching it means the free
// cells left cannot take the word.
constexpr long kMaxAttempts = 100000;
// A puzzle where an entry reads in a second place gets new filler this many times, then
// is drawn again as a whole, up to kMaxPuzzles times. A list that fails so often is one
// whose words stand inside each other almost everywhere.
constexpr int kRefills = 4;
constexpr int kMaxPuzzles = 500;

// The integer part of a random number times n: 0 to n - 1.
int draw(Console& con, int n) { return static_cast<int>(con.rnd() * n); }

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
                where[u] = {r0, c0, d};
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
    const SearchType* type = search_type(s.TIPO2);
    const bool digits = type && type->alphabet == Alphabet::digits;
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) {
            int code = 0;
            if (digits) {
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

// Cells of the grid that are empty (true) or hold a letter.
struct CellMask {
    bool at[20][18] = {};
};

CellMask empty_cells(const Stato& s) {
    CellMask m;
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) m.at[r][c] = s.RI[r][c].empty();
    }
    return m;
}

void clear_cells(Stato& s, const CellMask& m) {
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) {
            if (m.at[r][c]) s.RI[r][c].clear();
        }
    }
}

enum class Readings {
    once,            // every entry reads in exactly one place
    twice,           // some entry reads in a second place that crosses a filler cell
    twice_in_words,  // some entry reads a second time on letters of words alone
};

// Counts, for every entry of PAR2, the places of the finished grid where it reads in any
// of the eight directions. A place is a set of cells: a palindrome read both ways over
// the same cells is one place, so of its two readings only the one that starts at the
// earlier cell counts.
Readings check_readings(const Stato& s, const CellMask& filler) {
    // The grid row by row with a border of zeros, which stops every reading at the edge;
    // the cells of each character listed, so a word is looked for only where it starts.
    constexpr int kWidth = 19;
    char g[21 * kWidth] = {};
    bool free[21 * kWidth] = {};
    int first[256] = {};  // 1 + index in `cells` of the last cell of each character
    int next[21 * kWidth];
    int cells[19 * 17];
    int count = 0;
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) {
            int i = r * kWidth + c;
            auto ch = static_cast<unsigned char>(s.RI[r][c][0]);
            g[i] = static_cast<char>(ch);
            free[i] = filler.at[r][c];
            cells[count] = i;
            next[count] = first[ch];
            first[ch] = ++count;
        }
    }
    constexpr int kStep[8] = {1,          -1,          kWidth,     -kWidth,
                              kWidth + 1, -kWidth - 1, kWidth - 1, 1 - kWidth};
    Readings result = Readings::once;
    for (int u = 1; u <= 18; ++u) {
        const std::string& word = s.PAR2[u];
        int n = len(word);
        bool palindrome = std::equal(word.begin(), word.begin() + n / 2, word.rbegin());
        int places = 0, on_words = 0;
        for (int e = first[static_cast<unsigned char>(word[0])]; e != 0; e = next[e - 1]) {
            int start = cells[e - 1];
            for (int step : kStep) {
                if (palindrome && step < 0) continue;  // read the other way from its end
                int k = 1, i = start;
                bool crosses_filler = free[i];
                for (; k < n; ++k) {
                    i += step;
                    if (g[i] != word[k]) break;
                    crosses_filler = crosses_filler || free[i];
                }
                if (k < n) continue;
                ++places;
                if (!crosses_filler) ++on_words;
            }
        }
        if (on_words > 1) return Readings::twice_in_words;
        if (places > 1) result = Readings::twice;
    }
    return result;
}

}  // namespace

void choose_words(Stato& s, Console& con) {
    const SearchType* type = search_type(s.TIPO2);
    if (type && type->alphabet == Alphabet::digits) {
        for (int p = 1; p <= 9; ++p) {
            // Two equal numbers would make a puzzle that cannot be completed.
            const int second = 2 * p;
            do {
                s.PAR2[second - 1] = make_number(con, p + 3);
                s.PAR2[second] = make_number(con, p + 3);
            } while (s.PAR2[second - 1] == s.PAR2[second]);
        }
        return;
    }
    int size = type ? block_size(*type) : 0;
    if (size == 0) return;  // no list for this search type: no words
    for (int b = 1; b <= 9; ++b) {
        int first = 1 + (b - 1) * size;
        int i = 0, j = 0;
        // Equal texts are drawn again like equal entries; the list check guarantees that a
        // block holds different words.
        do {
            i = draw(con, size) + first;
            j = draw(con, size) + first;
        } while (i == j || s.PAR[i] == s.PAR[j]);
        const int second = 2 * b;
        s.PAR2[second - 1] = s.PAR[i];
        s.PAR2[second] = s.PAR[j];
    }
}

void make_puzzle(Stato& s, Console& con, WordPlace* where, const std::string& LISTA) {
    CellMask empty_at_start = empty_cells(s);
    WordPlace laid[19];
    for (int puzzle = 1;; ++puzzle) {
        choose_words(s, con);
        place_words(s, con, laid);
        CellMask filler = empty_cells(s);
        for (int refill = 0; refill <= kRefills; ++refill) {
            if (refill > 0) clear_cells(s, filler);
            fill(s, con);
            Readings r = check_readings(s, filler);
            if (r == Readings::once) {
                if (where) std::copy(laid, laid + 19, where);
                return;
            }
            if (r == Readings::twice_in_words) break;  // new filler cannot help
        }
        if (puzzle == kMaxPuzzles) {
            if (!LISTA.empty())
                con.fatal("Bad word list " + LISTA + ": too many words stand in others");
            con.fatal("Cannot make a puzzle where every word reads in one place only");
        }
        clear_cells(s, empty_at_start);
    }
}

void read_word_list(Stato& s, Console& con, const SearchType& type) {
    if (type.conversion == Conversion::none) {
        LEGPAR(s, con, type.file);
    } else {
        LEGPARTEDSPA(s, con, type.file);
    }
}

PuzzleId next_puzzle(Stato& s, Console& con) {
    PuzzleId p;
    if (s.next_day >= 0) {
        p = day_puzzle(s.TIPO2, s.next_day);
    } else if (s.next_puzzle.TIPO2 == s.TIPO2) {
        p = s.next_puzzle;
    } else {
        p.TIPO2 = s.TIPO2;
        p.seed = clock_seed(con.timer());
    }
    // A code plays once: the game after it draws its seed from the clock again.
    s.next_puzzle = PuzzleId();
    s.next_day = -1;
    return p;
}

void CASO(Stato& s, Console& con) {
    const SearchType* type = search_type(s.TIPO2);
    if (!type) con.fatal("Tipo di ricerca sconosciuto" + num_text(s.TIPO2));
    PuzzleId p = next_puzzle(s, con);
    con.randomize(generator_seed(p));
    if (type->alphabet == Alphabet::letters) {
        read_word_list(s, con, *type);
        check_word_list(s, con, type->file, list_size(*type), block_size(*type));
    }
    p.list = list_check(s, list_size(*type));
    s.puzzle = p;
    make_puzzle(s, con, nullptr, type->file);
}

}  // namespace tp
