#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "state/stato.h"

namespace tp {

class Console;
struct SearchType;

// Reads a 144-word file into PAR 1..144, 8 items a read.
void LEGPAR(Stato& s, Console& con, const std::string& LISTA);
// Reads a 72-word file into PAR 1..72, 4 items a read, converting accented capitals.
void LEGPARTEDSPA(Stato& s, Console& con, const std::string& LISTA);
// Replaces every CH1 in PARO by CH2.
void SOSTIT(std::string& PARO, const std::string& CH1, const std::string& CH2);
// Builds a new puzzle for TIPO2 into PAR2 and RI: the one asked for (next_puzzle of
// this type, or next_day's), else one seeded from the clock; `puzzle` names it.
void CASO(Stato& s, Console& con);
// The puzzle the next CASO makes for TIPO2; what was asked for is used up.
PuzzleId next_puzzle(Stato& s, Console& con);

// Reads the word file of a type of letters into PAR.
void read_word_list(Stato& s, Console& con, const SearchType& type);

// Stops the program when PAR 1..size, read from LISTA in blocks of `block` entries, would
// make a puzzle that cannot be finished or cannot be shown.
void check_word_list(const Stato& s, Console& con, const std::string& LISTA, int size, int block);

// Pairs (i, j) of PAR 1..size where word i stands inside word j, forwards or backwards
// (also as the reverse of a word of its own length). Such a pair makes two places in a
// grid where word i can be read; the delivered lists hold none.
std::vector<std::pair<int, int>> nested_words(const Stato& s, int size);

// Where a word of PAR2 was laid: start cell (one step before its first letter) and direction.
struct WordPlace {
    int r0 = 0;
    int c0 = 0;
    int d = 0;
};

// The draw of the 18 entries of PAR2 (the first part of make_puzzle).
void choose_words(Stato& s, Console& con);

// The drawing part of CASO on the current random sequence and PAR (a list that passes
// check_word_list): chooses PAR2, hides it and fills the grid, with new filler or a new
// puzzle until every entry reads in the grid in one place only. `where`, when given,
// receives entries 1..18. When no draw succeeds the program stops, naming the list LISTA
// when given.
void make_puzzle(Stato& s, Console& con, WordPlace* where = nullptr, const std::string& LISTA = "");

}  // namespace tp
