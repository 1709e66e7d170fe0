/*
 * Parses the days file into a list, merges one game into it, writes it back and counts runs of
 * consecutive days. note_day drives the whole path under one lock: read the bytes, parse with
 * read_days, merge with add_day, trim, rewrite, then build the player's line from that same list.
 * Parsing and noting both insert through add_day, which gives streak_of the sorted list without
 * repeated days that it needs. Failures travel as text in `trouble`, and a non-empty one ends
 * note_day before the file is opened for output.
 */
#include "store/giorni.h"

#include <algorithm>
#include <cerrno>

#include "console/calendar.h"
#include "console/console.h"
#include "console/items.h"
#include "state/game_files.h"
#include "state/search_types.h"

namespace tp {

namespace {

// A whole number of at most `digits` digits.
bool read_number(const std::string& field, int digits, int& out) {
    // The length is checked before the sum, so the five digits asked for at most cannot overflow
    // an int. Signs and spaces fail; leading zeros pass, so "07" reads as 7.
    if (field.empty() || field.size() > static_cast<size_t>(digits)) return false;
    out = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

// Empty fields are kept: "a,,b" gives three and an empty line gives one, so read_line's count of
// four catches missing and extra commas.
std::vector<std::string> split(const std::string& line, char by) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == by) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// One line without its line end; false for anything but a good one.
bool read_line(const std::string& line, DayPlayed& d) {
    const std::vector<std::string> f = split(line, ',');
    // Twelve is the ten characters of the date plus its two quotes. The size test must come first,
    // since front() and back() need a non-empty string.
    if (f.size() != 4 || f[0].size() != 12 || f[0].front() != '"' || f[0].back() != '"') {
        return false;
    }
    const std::optional<int32_t> day = read_date(f[0].substr(1, 10));
    if (!day || !read_number(f[1], 1, d.type) || !read_number(f[2], 2, d.found) ||
        !read_number(f[3], 5, d.seconds)) {
        return false;
    }
    d.day = *day;
    return search_type(d.type) != nullptr && d.found <= 18;
}

// A full tie is not better, so the game already kept stays.
bool better(const DayPlayed& a, const DayPlayed& b) {
    return a.found != b.found ? a.found > b.found : a.seconds < b.seconds;
}

std::vector<Item> record_of(const DayPlayed& d) {
    return {date_text(d.day), d.type, d.found, d.seconds};
}

// Erases from the front, so the list must already be sorted oldest first; 401 days lose one.
void keep_last(std::vector<DayPlayed>& days) {
    if (days.size() > static_cast<size_t>(kDaysKept)) {
        days.erase(days.begin(), days.end() - kDaysKept);
    }
}

}  // namespace

DaysRead read_days(const std::string& bytes) {
    DaysRead out;
    size_t at = 0;
    int number = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find("\r\n", at);
        ++number;
        if (end == std::string::npos) {
            out.trouble = "la riga " + std::to_string(number) + " non finisce";
            break;
        }
        DayPlayed d;
        if (!read_line(bytes.substr(at, end - at), d)) {
            out.trouble = "la riga " + std::to_string(number) + " non \x8A come \"AAAA-MM-GG\"," +
                          "TIPO,TROVATE,SECONDI";
            break;
        }
        // Lines out of order or repeating a day are accepted here, sorted and merged.
        add_day(out.days, d);
        at = end + 2;
    }
    if (!out.trouble.empty()) {
        // One bad line discards the good ones before it, so a caller never gets a partial list.
        out.days.clear();
        out.trouble = std::string("il file ") + kDaysFile.name + " non si legge: " + out.trouble;
    }
    return out;
}

void add_day(std::vector<DayPlayed>& days, const DayPlayed& game) {
    // Finds the first entry not earlier than the game's day: either that same day or the place
    // where inserting keeps the order.
    auto at = std::lower_bound(days.begin(), days.end(), game.day,
                               [](const DayPlayed& d, int32_t day) { return d.day < day; });
    if (at != days.end() && at->day == game.day) {
        if (better(game, *at)) *at = game;
        return;
    }
    days.insert(at, game);
}

std::string days_text(std::vector<DayPlayed> days) {
    keep_last(days);
    std::string out;
    for (const DayPlayed& d : days) out += record_line(record_of(d));
    return out;
}

Streak streak_of(const std::vector<DayPlayed>& days, int32_t day) {
    Streak s;
    s.played = static_cast<int>(days.size());
    int run = 0;
    for (size_t i = 0; i < days.size(); ++i) {
        // Days 5, 6, 9 give runs 1, 2, 1, so best is 2. If `day` is not in the list, current stays
        // 0.
        run = i > 0 && days[i - 1].day + 1 == days[i].day ? run + 1 : 1;
        s.best = std::max(s.best, run);
        if (days[i].day == day) s.current = run;
    }
    return s;
}

std::string streak_line(const Streak& s) {
    const std::string dot = " \xFA ";
    return "Giorni di fila: " + std::to_string(s.current) + dot +
           "giorni giocati: " + std::to_string(s.played) + dot +
           "migliore serie: " + std::to_string(s.best);
}

// The longest a day's line waits for another game's write of the days.
constexpr Micros kDaysWait = 5_s;

std::string note_day(Console& con, const DayPlayed& game) {
    const std::string name = kDaysFile.name;
    // The days are a note beside the game: a game that holds their lock too long (a
    // stopped one) costs this day's line, never the game's end.
    LockWait wait;
    wait.give_up = kDaysWait;
    if (!con.lock_file(name, wait)) {
        return "il file " + name +
               " \x8A tenuto da un'altra partita: la partita di oggi non vi \x8A segnata";
    }
    std::string bytes;
    const int err = con.read_bytes(name, bytes);
    DaysRead read;
    // No file yet means no days played: the list stays empty without trouble, and the write below
    // creates the file.
    if (err == ENOENT) {
        bytes.clear();
    } else if (err != 0) {
        read.trouble = "il file " + name + " non si legge";
    } else {
        read = read_days(bytes);
    }
    if (!read.trouble.empty()) {
        con.unlock_file();
        return read.trouble +
               ": la partita di oggi non vi \x8A segnata; correggerlo o toglierlo "
               "per ricominciare a contare";
    }
    add_day(read.days, game);
    keep_last(read.days);
    con.open_output(name);
    for (const DayPlayed& d : read.days) con.write_record(record_of(d));
    con.close_file();
    con.unlock_file();
    // The days as kept: a day older than the last kept no longer counts.
    return streak_line(streak_of(read.days, game.day));
}

}  // namespace tp
