#pragma once
// The shared game state: one record for the whole run, passed by reference.

#include <cstdint>
#include <string>

namespace tp {

// A puzzle as its code names it (puzzle/codice.h): the search type, the seed of the
// generator and a check of the word list it was made from.
struct PuzzleId {
    int16_t TIPO2 = 0;  // 0: no puzzle (none asked for, or not known)
    int32_t seed = 0;   // a clock tick of the day, or a day's puzzle
    int32_t list = 0;   // check of the word list as read, 0 for numbers
};

struct Stato {
    // Grid: row 1-19, column 1-17; row 0 and column 0 unused.
    std::string RI[20][18];    // cell letter or digit; empty only while generating
    int16_t LL[20][18] = {};   // kept with the grid, always 0
    int16_t CUL[20][18] = {};  // 0 plain, 1 selected, 2 found

    // Words; entry 0 unused.
    std::string PAR[145];    // word list read from the word file
    std::string PAR2[19];    // the 18 words to find, two of each length 4..12
    int16_t UNC[19] = {};    // 1 when that entry of PAR2 was found
    std::string PARMEM[19];  // texts of the words found, in order, 1..NNN

    int16_t TIPO2 = 0;     // search type (search_types.h), 0 none chosen yet
    int16_t SALVA = 0;     // 1 when this cycle resumes the saved game
    int16_t CONTRO = 0;    // 1 when a saved game may be resumed
    int16_t PANU = 0;      // words found, 0..18
    int16_t NNN = 0;       // entries in PARMEM
    int16_t TPO = 0;       // game time in minutes (setting)
    int16_t MIN = 0;       // whole minutes left on the game clock
    int16_t SOU = 0;       // 0 sound on, 1 off
    int16_t PERSO = 0;     // 0 when the list was completed
    int16_t TEM = 0;       // elapsed time, minutes*100 + seconds 1..60
    int16_t SCO = 0;       // time of the tenth record, 0 when none
    std::string GI;        // last answer to the play-again question
    std::string NOMSELEZ;  // records file of this cycle

    // Settings of the settings screen.
    int16_t IM = 0;  // 1 save the settings, 2 do not
    int16_t FO = 0;  // screen background
    int16_t FR = 0;  // panel background
    int16_t CR = 0;  // panel frame colour
    int16_t CC = 0;  // letter colour setting 0..4

    // Puzzle codes.
    PuzzleId next_puzzle;   // the next new game plays it when its type is chosen
    int32_t next_day = -1;  // or this day's puzzle of the type chosen; -1 none
    PuzzleId puzzle;        // the last new game's puzzle; TIPO2 0 after a resumed game
    int16_t completed = 0;  // games completed in this run (the page offers a result)
    std::string days_line;  // after a game of a day's puzzle: the days played, or why not
};

}  // namespace tp
