#pragma once
// The days played (giorni.dt): one line for each day whose puzzle was played, its date,
// search type, words found and time in seconds, as "2027-01-08",1,18,73; the last
// kDaysKept days. The game adds a line at the end of each game of a day's puzzle and
// tells the player the run of days so far.

#include <cstdint>
#include <string>
#include <vector>

namespace tp {

class Console;

inline constexpr int kDaysKept = 400;

struct DayPlayed {
    int32_t day = 0;  // days since 1 January 1970
    int type = 0;     // TIPO2
    int found = 0;    // words found, 0..18
    int seconds = 0;  // the game's time
};

// The days of a file's bytes, oldest first, one a day; `trouble` is "" for a good file,
// else what is wrong with it, in Italian (code page 437).
struct DaysRead {
    std::vector<DayPlayed> days;
    std::string trouble;
};
DaysRead read_days(const std::string& bytes);
// The file's bytes for these days: oldest first, the last kDaysKept.
std::string days_text(std::vector<DayPlayed> days);
// `game` among `days`: a day played again keeps its better game (more found, then faster).
void add_day(std::vector<DayPlayed>& days, const DayPlayed& game);

struct Streak {
    int current = 0;  // days in a row up to the day asked for, that day too
    int played = 0;   // days played
    int best = 0;     // the longest run of days in a row
};
Streak streak_of(const std::vector<DayPlayed>& days, int32_t day);
// "Giorni di fila: 3 · giorni giocati: 12 · migliore serie: 5", in code page 437.
std::string streak_line(const Streak& s);

// The end of a game of a day's puzzle: the day added to the folder's file under its lock.
// The line to tell the player: the streak, or, for a file that cannot be read, why (the
// file is then left as it is, and play goes on).
std::string note_day(Console& con, const DayPlayed& game);

}  // namespace tp
