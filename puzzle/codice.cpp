/*
 * Turns a puzzle's identity into a short code and back, derives the generator's seed from it, and
 * writes the lines that name a puzzle to the player. code_text packs type, seed and list check
 * into one integer, cuts it into five-bit symbols and adds a check symbol; read_code reverses this
 * and refuses what cannot be a puzzle. The seed field carries two kinds of puzzle, clock ticks
 * below kClockTicks and days from kDayBase up, and day_of tells them apart. ask_code and ask_day
 * leave the request in next_puzzle or next_day, clearing the other.
 */
#include "puzzle/codice.h"

#include <cctype>
#include <cmath>
#include <memory>

#include "console/micros.h"
#include "puzzle/caso.h"
#include "state/search_types.h"

namespace tp {

namespace {

constexpr int kPayload = kCodeLength - 1;  // characters before the check character

// GF(32), x^5 + x^2 + 1.
int gf_mul(int a, int b) {
    // Shift-and-add multiplication where adding is XOR. When a grows to six bits, XOR with 0x25
    // brings it back to five: 16 times 2 becomes 32, then 32 ^ 37 = 5.
    int p = 0;
    for (int i = 0; i < 5; ++i) {
        if (b & 1) p ^= a;
        b >>= 1;
        a <<= 1;
        if (a & 0x20) a ^= 0x25;
    }
    return p;
}

// The weighted sum of the payload characters: x^(i+1) for character i.
int check_of(const int (&v)[kCodeLength]) {
    // The weights run 2, 4, 8, 16, 5, 10 and so on, all different and none of them 0 or 1. One
    // wrong symbol therefore always changes the sum, and so does swapping two unequal neighbours,
    // even the last payload symbol with the check symbol, whose own weight is 1.
    int sum = 0, weight = 1;
    for (int i = 0; i < kPayload; ++i) {
        weight = gf_mul(weight, 2);
        sum ^= gf_mul(weight, v[i]);
    }
    return sum;
}

// Accepts either case and gives the symbol's value 0..31, or -1 for a character outside the
// alphabet.
int symbol_of(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    size_t at = kCodeAlphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

bool refuse(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

}  // namespace

std::string code_text(const PuzzleId& p) {
    // The list check sits lowest, the seed from bit 10 and the type from bit 32. The casts come
    // before the shifts because a 32-bit int cannot be shifted that far. The parts are joined with
    // OR and not masked, so a value wider than its place would run into the next one.
    uint64_t value = static_cast<uint64_t>(p.TIPO2 - 1) << 32 |
                     static_cast<uint64_t>(p.seed) << 10 | static_cast<uint64_t>(p.list);
    int v[kCodeLength] = {};
    // Filled from the end, so the most significant five bits come first in the text.
    for (int i = kPayload - 1; i >= 0; --i) {
        v[i] = static_cast<int>(value & 31);
        value >>= 5;
    }
    v[kPayload] = check_of(v);
    std::string out;
    for (int i = 0; i < kCodeLength; ++i) {
        if (i == kCodeLength / 2) out += '-';
        out += kCodeAlphabet[static_cast<size_t>(v[i])];
    }
    return out;
}

std::optional<PuzzleId> read_code(std::string_view text, std::string* why) {
    // Room for a hyphen and a few blanks, no more.
    if (text.size() > size_t{2} * kCodeLength) {
        refuse(why, "il codice \x8A troppo lungo: ha 8 caratteri");
        return std::nullopt;
    }
    int v[kCodeLength] = {};
    int n = 0;
    for (char c : text) {
        if (c == '-' || c == ' ') continue;
        int sym = symbol_of(c);
        if (sym < 0) {
            // Only printable ASCII is quoted back; control characters and bytes from 0x7F up get
            // the general message. The test holds whether char is signed or not.
            const bool shown = c > ' ' && c < 0x7F;
            refuse(why, shown ? std::string("il carattere \"") + c +
                                    "\" non \x8A in un codice (che non usa 0, O, 1 e I)"
                              : "il codice ha un carattere che non \x8A in un codice");
            return std::nullopt;
        }
        // Symbols past the end are counted but not stored, which keeps v within bounds and still
        // lets the length test below see them.
        if (n < kCodeLength) v[n] = sym;
        ++n;
    }
    if (n != kCodeLength) {
        refuse(why, "un codice ha 8 caratteri, come ABCD-EFGH");
        return std::nullopt;
    }
    if (check_of(v) != v[kPayload]) {
        refuse(why, "il codice non torna: un carattere \x8A sbagliato o due sono scambiati");
        return std::nullopt;
    }
    uint64_t value = 0;
    for (int i = 0; i < kPayload; ++i) value = value << 5 | static_cast<uint64_t>(v[i]);
    PuzzleId p;
    const int type = static_cast<int>(value >> 32) + 1;
    p.seed = static_cast<int32_t>((value >> 10) & (kSeeds - 1));
    p.list = static_cast<int16_t>(value & (kListChecks - 1));
    // The range test comes first so that is_numbers is asked only about known types.
    const bool numbers = type >= 1 && type <= kTypeCount && is_numbers(type);
    // A matching check symbol does not prove that the puzzle exists. The seeds from kClockTicks up
    // to kDayBase belong to neither kind, and numbers have no word list, so their list check has
    // to be 0.
    if (type > kTypeCount || (p.seed >= kClockTicks && p.seed < kDayBase) ||
        (numbers && p.list != 0)) {
        refuse(why, "il codice non \x8A di una partita di questo gioco");
        return std::nullopt;
    }
    p.TIPO2 = static_cast<int16_t>(type);
    return p;
}

int32_t clock_seed(double timer) {
    // Rounds to the nearest tick, because a time that was itself a tick divided by the rate may
    // come back a hair below the whole number. At 86400 seconds the result would be 1572480, one
    // past the last tick, so it is held at 1572479.
    const double tick = std::floor(timer * kTicksPerSecond + 0.5);
    if (tick < 0) return 0;
    return tick >= kClockTicks ? kClockTicks - 1 : static_cast<int32_t>(tick);
}

double generator_seed(const PuzzleId& p) {
    if (p.seed < kClockTicks) return static_cast<double>(p.seed) / kTicksPerSecond;
    // Beyond any clock seed, one for every day and type.
    return 1e7 + static_cast<double>(p.seed - kDayBase) * 8 + p.TIPO2;
}

PuzzleId day_puzzle(int TIPO2, int32_t day) {
    PuzzleId p;
    p.TIPO2 = static_cast<int16_t>(TIPO2);
    p.seed = kDayBase + day;
    return p;
}

int32_t day_of(const PuzzleId& p) { return p.seed >= kDayBase ? p.seed - kDayBase : -1; }

// The days-from-civil count of the proleptic Gregorian calendar.
int32_t day_number(int year, int month, int day) {
    // Years are counted from March, which puts the leap day at the end. 1 January 1970 becomes
    // year 1969: era 4, year 369 of the era, day 306 of the year, and the total 719468 less the
    // constant gives 0. The divisions truncate, so years before 0 are out of range.
    year -= month <= 2 ? 1 : 0;
    const int era = year / 400;
    const int yoe = year - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void date_of(int32_t day, int& year, int& month, int& mday) {
    const int32_t z = day + 719468;
    const int32_t era = z / 146097;
    const int32_t doe = z - era * 146097;
    const int32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March, so 10 and 11 are January and February and belong to the next
    // calendar year. Day 0 gives doy 306 and mp 10, which is 1 January 1970.
    const int32_t mp = (5 * doy + 2) / 153;
    mday = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

std::optional<int32_t> read_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto number = [&](size_t from, size_t count, int& out) {
        out = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    int y = 0, m = 0, d = 0;
    if (!number(0, 4, y) || !number(5, 2, m) || !number(8, 2, d)) return std::nullopt;
    if (y < 1970 || m < 1 || m > 12 || d < 1) return std::nullopt;
    // day_number does not reject a day past the month's end but runs on into the next month: 31
    // April becomes 1 May. Converting back and comparing catches this without a table of month
    // lengths.
    const int32_t n = day_number(y, m, d);
    int yy = 0, mm = 0, dd = 0;
    date_of(n, yy, mm, dd);
    if (yy != y || mm != m || dd != d) return std::nullopt;  // 31 April, 29 February 2027
    return n;
}

std::string date_text(int32_t day) {
    int y = 0, m = 0, d = 0;
    date_of(day, y, m, d);
    std::string out = std::to_string(y) + "-";
    out += (m < 10 ? "0" : "") + std::to_string(m) + "-";
    out += (d < 10 ? "0" : "") + std::to_string(d);
    return out;
}

std::string italian_date(int32_t day) {
    static constexpr const char* kMonths[] = {"gennaio",   "febbraio", "marzo",    "aprile",
                                              "maggio",    "giugno",   "luglio",   "agosto",
                                              "settembre", "ottobre",  "novembre", "dicembre"};
    int y = 0, m = 0, d = 0;
    date_of(day, y, m, d);
    return std::to_string(d) + " " + kMonths[m - 1] + " " + std::to_string(y);
}

// FNV-1a over the words and their ends, folded to ten bits.
int16_t list_check(const Stato& s, int size) {
    if (size <= 0) return 0;
    uint32_t h = 2166136261U;
    auto add = [&h](unsigned char c) {
        h ^= c;
        h *= 16777619U;
    };
    for (int k = 1; k <= size; ++k) {
        for (char c : s.PAR[k]) add(static_cast<unsigned char>(c));
        // The end mark keeps the word boundaries in the hash: "AB", "C" and "A", "BC" would
        // otherwise feed it the same bytes.
        add('\n');
    }
    return static_cast<int16_t>((h ^ (h >> 10) ^ (h >> 20) ^ (h >> 30)) & (kListChecks - 1));
}

int16_t word_file_check(Console& con, int TIPO2) {
    const SearchType* type = search_type(TIPO2);
    if (!type || type->alphabet == Alphabet::digits) return 0;
    // The file is read into a separate Stato, so checking a code leaves the word list of the
    // current game untouched.
    auto scratch = std::make_unique<Stato>();
    read_word_list(*scratch, con, *type);
    return list_check(*scratch, list_size(*type));
}

std::string type_name(int TIPO2) {
    const SearchType* type = search_type(TIPO2);
    if (!type) return "";
    std::string name = type->label;
    while (!name.empty() && name.back() == '.') name.pop_back();
    return name;
}

std::string puzzle_line(const PuzzleId& p) {
    std::string line = type_name(p.TIPO2);
    if (int32_t day = day_of(p); day >= 0) line += ", partita del " + italian_date(day);
    return line + ", codice " + code_text(p);
}

std::string result_line(const PuzzleId& p, int TEM) {
    const std::string dot = " \xFA ";  // the middle dot
    const int32_t day = day_of(p);
    std::string type = type_name(p.TIPO2);
    // "Parole Italiane" as a sentence has it: "Parole italiane".
    for (size_t i = 1; i < type.size(); ++i) {
        // The cast matters: passing a negative char to tolower is undefined. Starting at 1 keeps
        // the first capital.
        type[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(type[i])));
    }
    const bool numbers =
        search_type(p.TIPO2) != nullptr && search_type(p.TIPO2)->alphabet == Alphabet::digits;
    // TEM holds minutes times 100 plus seconds, and the seconds may be 60: 260 is 2 x 60 + 60 =
    // 180 seconds, shown as 3:00.
    const int seconds = TEM / 100 * 60 + TEM % 100;
    const int rest = seconds % 60;
    return "TRAMAPAROLE 4.1" + dot +
           (day >= 0 ? "partita del " + italian_date(day) : "partita " + code_text(p)) + dot +
           type + dot + "18 " + (numbers ? "numeri" : "parole") + " in " +
           std::to_string(seconds / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

std::string ask_code(Stato& s, Console& con, std::string_view code) {
    std::string why;
    std::optional<PuzzleId> p = read_code(code, &why);
    if (!p) return "codice di partita non valido: " + why;
    // A digits type gives 0 here without reading a file, which matches the 0 that read_code
    // demands of its codes. Both refusals return before s is changed.
    if (word_file_check(con, p->TIPO2) != p->list) {
        return "la partita " + code_text(*p) + " \x8A stata fatta con un'altra lista di " +
               "parole, non con il file " + search_type(p->TIPO2)->file +
               " di questa cartella: la griglia non sarebbe la stessa";
    }
    s.next_puzzle = *p;
    s.next_day = -1;
    return "";
}

void ask_day(Stato& s, int32_t today) {
    // An earlier code is dropped, so the latest request is the one that counts.
    s.next_puzzle = PuzzleId();
    s.next_day = today;
}

}  // namespace tp
