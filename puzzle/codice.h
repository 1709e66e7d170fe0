#pragma once
// Puzzle codes: a puzzle named by its search type, the generator's seed, a check of the
// word list and the generator's version, in twelve characters that read aloud without
// doubt.
//
// The 55 bits (type - 1: 3, version: 4, seed: 22, list check: 26) are eleven characters
// of five bits, most significant first, in the alphabet 2-9 A-Z without I and O (no 0/O,
// no 1/I); a twelfth character makes the weighted sum over GF(32) of all twelve zero, so
// any one character mistyped and any two neighbours swapped are refused. Shown as
// XXXXXX-XXXXXX; read in either case, with or without the hyphen and blanks, and with
// the dashes and the fullwidth letters and digits that chat programs and phones write.
//
// A seed below kClockTicks is the clock tick a new game was started on (the old way of
// seeding, so a game's code replays it); kDayBase + d is the day's puzzle of day d
// (days since 1 January 1970, local date).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/calendar.h"
#include "state/stato.h"

namespace tp {

class Console;

inline constexpr int kCodeLength = 12;  // characters, the hyphen left out
inline constexpr std::string_view kCodeAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
inline constexpr int32_t kClockTicks = 1572480;  // ticks in a day: 86400 x 18.2
inline constexpr int32_t kDayBase = 1 << 21;
inline constexpr int32_t kSeeds = 1 << 22;
inline constexpr int32_t kListChecks = 1 << 26;
// The generator's version: a code names the generator that made its grid, and a change to
// the generator (or to how seeds become grids) must take the next one.
inline constexpr int kGeneratorVersion = 1;
inline constexpr int kGeneratorVersions = 1 << 4;
// The first day whose puzzle can be asked for: 1 January 2000.
inline constexpr int32_t kFirstDay = 10957;

// The code of a puzzle, as XXXXXX-XXXXXX, made by this generator (or, for tests, another
// version of it). The puzzle's fields must be in range.
std::string code_text(const PuzzleId& p, int version = kGeneratorVersion);
// The puzzle a code names; std::nullopt for anything else, with the reason in Italian
// in `why` when given.
std::optional<PuzzleId> read_code(std::string_view text, std::string* why = nullptr);

// The seed of a new game started at `timer` (seconds since midnight, tick resolution).
int32_t clock_seed(double timer);
// What the generator is seeded with for that puzzle: a clock seed as the clock gave it.
double generator_seed(const PuzzleId& p);

// The day's puzzle of a search type (the list check still to be set).
PuzzleId day_puzzle(int TIPO2, int32_t day);
// The day of a day's puzzle, -1 for a puzzle of the clock.
int32_t day_of(const PuzzleId& p);

// In code page 437: "2 gennaio 2027", "1\xF8 gennaio 2027".
std::string italian_date(int32_t day);
// The date after "partita": "del 2 gennaio 2027", "dell'8 gennaio 2027".
std::string of_day(int32_t day);

// The check of PAR 1..size as read from a word file (0 for size 0).
int32_t list_check(const Stato& s, int size);
// Reads the word file of TIPO2 as the generator does and returns its check; stops the
// program on a file that cannot be read, as the generator would.
int32_t word_file_check(Console& con, int TIPO2);

// The label of a search type without its dots: "Parole Italiane".
std::string type_name(int TIPO2);
// The line that names a puzzle for the player, in code page 437 like the screen:
// "Parole Italiane, partita del 2 gennaio 2027, codice XXXXXX-XXXXXX".
std::string puzzle_line(const PuzzleId& p);
// A completed game of the puzzle, in `TEM` (minutes*100 + seconds 1..60), as a result to
// share that names no word and no cell, in code page 437:
// "TRAMAPAROLE 4.1 · partita del 2 gennaio 2027, codice XXXXXX-XXXXXX · Parole italiane
// · 18 parole in 3:12" (a puzzle from the clock by its code alone: "partita XXXXXX-XXXXXX").
std::string result_line(const PuzzleId& p, int TEM);

// What the next new game plays, asked for by a code or by the day (--partita, --oggi,
// --giorno): the message that refuses it, or "" when it is set in `s`. A code whose list
// check differs from the word file in the game folder is refused: it would be another
// grid; `where` names that folder for the player ("di questa cartella").
std::string ask_code(Stato& s, Console& con, std::string_view code,
                     std::string_view where = "di questa cartella");
// The day's puzzle of `today`; refused before 1 January 2000 (a clock set wrong).
std::string ask_day(Stato& s, int32_t today);
// The puzzle of a day written AAAA-MM-GG, from 1 January 2000 to `today`.
std::string ask_date(Stato& s, std::string_view date, int32_t today);
// The page's address after its "#", as the player may have typed it: "partita=CODICE",
// "oggi", "giorno=AAAA-MM-GG" (names in either case), or nothing; anything else is
// refused with what is wrong with it.
std::string ask_address(Stato& s, Console& con, std::string_view address, int32_t today);

}  // namespace tp
