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
    int sum = 0, weight = 1;
    for (int i = 0; i < kPayload; ++i) {
        weight = gf_mul(weight, 2);
        sum ^= gf_mul(weight, v[i]);
    }
    return sum;
}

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

// The fields, most significant first: type - 1, version, seed, list check.
constexpr int kListBits = 26;
constexpr int kSeedBits = 22;
constexpr int kVersionBits = 4;
static_assert(int32_t{1} << kListBits == kListChecks && int32_t{1} << kSeedBits == kSeeds &&
              1 << kVersionBits == kGeneratorVersions);
static_assert(3 + kVersionBits + kSeedBits + kListBits == 5 * kPayload);

std::string code_text(const PuzzleId& p, int version) {
    auto value = static_cast<uint64_t>(p.TIPO2 - 1);
    value = value << kVersionBits | static_cast<uint64_t>(version);
    value = value << kSeedBits | static_cast<uint64_t>(p.seed);
    value = value << kListBits | static_cast<uint64_t>(p.list);
    int v[kCodeLength] = {};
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

namespace {

// The characters of a text in UTF-8, each as its code point; a byte that is no part of a
// character stands for itself, above any character (so it is never taken for one).
std::u32string characters(std::string_view text) {
    std::u32string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        size_t len = b < 0x80             ? 1
                     : (b & 0xE0) == 0xC0 ? 2
                     : (b & 0xF0) == 0xE0 ? 3
                     : (b & 0xF8) == 0xF0 ? 4
                                          : 0;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool whole = len != 0 && i + len <= text.size();
        for (size_t k = 1; whole && k < len; ++k) {
            const auto cont = static_cast<unsigned char>(text[i + k]);
            whole = (cont & 0xC0) == 0x80;
            c = c << 6 | (cont & 0x3F);
        }
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!whole || c < kLeast[len] || c > 0x10FFFF) {
            out += static_cast<char32_t>(0x110000 + b);
            ++i;
            continue;
        }
        out += c;
        i += len;
    }
    return out;
}

// A character as its plain form: the dashes as the hyphen, fullwidth letters, digits and
// hyphen as their ASCII twins, the ideographic space as a blank.
char32_t plain(char32_t c) {
    if (c == 0x2010 || c == 0x2011 || c == 0x2012 || c == 0x2013 || c == 0x2014 || c == 0x2212) {
        return '-';
    }
    if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFF01 + 0x21;
    if (c == 0x3000) return ' ';
    return c;
}

}  // namespace

std::optional<PuzzleId> read_code(std::string_view text, std::string* why) {
    std::u32string chars = characters(text);
    for (char32_t& c : chars) c = plain(c);
    // Room for a hyphen and a few blanks, no more.
    if (chars.size() > size_t{2} * kCodeLength) {
        refuse(why, "il codice \x8A troppo lungo: ha " + std::to_string(chars.size()) +
                        " caratteri, e un codice ne ha " + std::to_string(kCodeLength));
        return std::nullopt;
    }
    int v[kCodeLength] = {};
    int n = 0;
    for (char32_t c : chars) {
        if (c == '-' || c == ' ') continue;
        const int sym = c < 0x80 ? symbol_of(static_cast<char>(c)) : -1;
        if (sym < 0) {
            const bool shown = c > ' ' && c < 0x7F;
            refuse(why, shown ? std::string("il carattere \"") + static_cast<char>(c) +
                                    "\" non \x8A in un codice (che non usa 0, O, 1 e I)"
                              : "il codice ha un carattere che non \x8A in un codice");
            return std::nullopt;
        }
        if (n < kCodeLength) v[n] = sym;
        ++n;
    }
    if (n != kCodeLength) {
        refuse(why, "un codice ha " + std::to_string(kCodeLength) +
                        " caratteri, come ABCDEF-GHJKLM, e questo ne ha " + std::to_string(n));
        return std::nullopt;
    }
    if (check_of(v) != v[kPayload]) {
        refuse(why, "il codice non torna: un carattere \x8A sbagliato o due sono scambiati");
        return std::nullopt;
    }
    uint64_t value = 0;
    for (int i = 0; i < kPayload; ++i) value = value << 5 | static_cast<uint64_t>(v[i]);
    PuzzleId p;
    p.list = static_cast<int32_t>(value & (kListChecks - 1));
    value >>= kListBits;
    p.seed = static_cast<int32_t>(value & (kSeeds - 1));
    value >>= kSeedBits;
    const int version = static_cast<int>(value & (kGeneratorVersions - 1));
    const int type = static_cast<int>(value >> kVersionBits) + 1;
    const bool numbers = type >= 1 && type <= kTypeCount && is_numbers(type);
    if (type > kTypeCount || (p.seed >= kClockTicks && p.seed < kDayBase) ||
        (numbers && p.list != 0)) {
        refuse(why, "il codice non \x8A di una partita di questo gioco");
        return std::nullopt;
    }
    if (version != kGeneratorVersion) {
        refuse(why,
               "il codice \x8A di un'altra versione del gioco, che fa le griglie in un "
               "altro modo: questa non sa rifare la sua partita");
        return std::nullopt;
    }
    p.TIPO2 = static_cast<int16_t>(type);
    return p;
}

int32_t clock_seed(double timer) {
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

std::string italian_date(int32_t day) {
    static constexpr const char* kMonths[] = {"gennaio",   "febbraio", "marzo",    "aprile",
                                              "maggio",    "giugno",   "luglio",   "agosto",
                                              "settembre", "ottobre",  "novembre", "dicembre"};
    int y = 0, m = 0, d = 0;
    date_of(day, y, m, d);
    // The first of the month is an ordinal: "1° gennaio".
    return std::to_string(d) + (d == 1 ? "\xF8" : "") + " " + kMonths[m - 1] + " " +
           std::to_string(y);
}

std::string of_day(int32_t day) {
    int y = 0, m = 0, d = 0;
    date_of(day, y, m, d);
    // "l'8", "l'11": the numbers that start with a vowel.
    return (d == 8 || d == 11 ? "dell'" : "del ") + italian_date(day);
}

// FNV-1a over the words and their ends, folded to the code's bits.
int32_t list_check(const Stato& s, int size) {
    if (size <= 0) return 0;
    uint32_t h = 2166136261U;
    auto add = [&h](unsigned char c) {
        h ^= c;
        h *= 16777619U;
    };
    for (int k = 1; k <= size; ++k) {
        for (char c : s.PAR[k]) add(static_cast<unsigned char>(c));
        add('\n');
    }
    return static_cast<int32_t>((h ^ (h >> kListBits)) & (kListChecks - 1));
}

int32_t word_file_check(Console& con, int TIPO2) {
    const SearchType* type = search_type(TIPO2);
    if (!type || type->alphabet == Alphabet::digits) return 0;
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
    if (int32_t day = day_of(p); day >= 0) line += ", partita " + of_day(day);
    return line + ", codice " + code_text(p);
}

std::string result_line(const PuzzleId& p, int TEM) {
    const std::string dot = " \xFA ";  // the middle dot
    const int32_t day = day_of(p);
    std::string type = type_name(p.TIPO2);
    // "Parole Italiane" as a sentence has it: "Parole italiane".
    for (size_t i = 1; i < type.size(); ++i) {
        type[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(type[i])));
    }
    const bool numbers =
        search_type(p.TIPO2) != nullptr && search_type(p.TIPO2)->alphabet == Alphabet::digits;
    const int seconds = TEM / 100 * 60 + TEM % 100;
    const int rest = seconds % 60;
    return "TRAMAPAROLE 4.1" + dot +
           (day >= 0 ? "partita " + of_day(day) + ", codice " : "partita ") + code_text(p) + dot +
           type + dot + "18 " + (numbers ? "numeri" : "parole") + " in " +
           std::to_string(seconds / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

std::string ask_code(Stato& s, Console& con, std::string_view code, std::string_view where) {
    std::string why;
    std::optional<PuzzleId> p = read_code(code, &why);
    if (!p) return "codice di partita non valido: " + why;
    if (word_file_check(con, p->TIPO2) != p->list) {
        return "la partita " + code_text(*p) + " \x8A stata fatta con un'altra lista di " +
               "parole, non con il file " + search_type(p->TIPO2)->file + " " + std::string(where) +
               ": la griglia non sarebbe la stessa";
    }
    s.next_puzzle = *p;
    s.next_day = -1;
    return "";
}

namespace {

std::string set_day(Stato& s, int32_t day) {
    s.next_puzzle = PuzzleId();
    s.next_day = day;
    return "";
}

// A text the player typed, to be shown in a message: printable ASCII as it is, anything
// else as "?", and not too long.
std::string shown(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 24)) out += c >= ' ' && c < 0x7F ? c : '?';
    return text.size() > 24 ? out + "..." : out;
}

bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    }
    return true;
}

}  // namespace

std::string ask_day(Stato& s, int32_t today) {
    if (today < kFirstDay) {
        return "l'orologio di questo computer segna un giorno prima del 1\xF8 gennaio 2000: "
               "la partita del giorno vuole la data giusta";
    }
    return set_day(s, today);
}

std::string ask_date(Stato& s, std::string_view date, int32_t today) {
    std::optional<int32_t> day = read_date(date);
    if (!day) {
        return "\"" + shown(date) + "\" non \x8A una data: si scrive AAAA-MM-GG, come " +
               date_text(today >= kFirstDay ? today : kFirstDay);
    }
    if (*day < kFirstDay) {
        return "il giorno " + italian_date(*day) +
               " \x8A troppo lontano: le partite del giorno vanno dal 1\xF8 gennaio 2000 a oggi";
    }
    if (*day > today) return "il giorno " + italian_date(*day) + " non \x8A ancora arrivato";
    return set_day(s, *day);
}

std::string ask_address(Stato& s, Console& con, std::string_view address, int32_t today) {
    if (address.empty()) return "";
    const size_t eq = address.find('=');
    const std::string_view name = address.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? "" : address.substr(eq + 1);
    if (same_word(name, "oggi") && eq == std::string_view::npos) return ask_day(s, today);
    if (same_word(name, "partita") && eq != std::string_view::npos) {
        return ask_code(s, con, value, "di questa pagina");
    }
    if (same_word(name, "giorno") && eq != std::string_view::npos) {
        return ask_date(s, value, today);
    }
    return "l'indirizzo della pagina chiede \"#" + shown(address) +
           "\", che non \x8A una partita: si scrive #partita=CODICE, #oggi o "
           "#giorno=AAAA-MM-GG";
}

}  // namespace tp
