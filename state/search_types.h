#pragma once
// The search types: one row each. The menu, the generator, the records and the tests all
// read this table; a new type is a new row and its word file.

#include <cstddef>
#include <string_view>

namespace tp {

// How a word file is read and how its characters become grid letters.
enum class Conversion {
    none,    // LEGPAR: 144 words, byte for byte
    latin1,  // LEGPARTEDSPA: 72 words, accented ISO 8859-1 capitals to code page 437
};

// What the entries are made of and what fills the free cells.
enum class Alphabet {
    letters,  // words of the word file; fillers B-Z but J K W X Y
    digits,   // numbers the generator makes up; fillers 1-9
};

// Each family keeps its own top-ten table.
enum class Family { words, numbers };

struct RecordsFamily {
    Family family;
    const char* records;  // the records file (NOMSELEZ)
};

inline constexpr RecordsFamily kFamilies[] = {
    {Family::words, "tempo.max"},
    {Family::numbers, "tempo2.max"},
};

struct SearchType {
    int TIPO2;              // the type's number: its place in the menu, the value in ricer.tip
    const char* label;      // menu label, 17 characters
    int row;                // screen row of the label on the search-type screen
    const char* file;       // word file; empty when the generator makes the entries
    Conversion conversion;  // reader of the word file
    Alphabet alphabet;      // entries and fillers
    Family family;          // which top-ten table
    int left_blocks;        // colours of the title-letter blocks after a game of this type
    int right_blocks;
};

inline constexpr SearchType kSearchTypes[] = {
    {1, "Parole Italiane..", 5, "parole.dt", Conversion::none, Alphabet::letters, Family::words, 6,
     4},
    {2, "Parole Inglesi...", 7, "parole2.dt", Conversion::none, Alphabet::letters, Family::words, 1,
     2},
    {3, "Parole Tedesche..", 9, "parole3.dt", Conversion::latin1, Alphabet::letters, Family::words,
     1, 2},
    {4, "Parole Spagnole..", 11, "parole4.dt", Conversion::latin1, Alphabet::letters, Family::words,
     1, 2},
    {5, "Parole Francesi..", 13, "parole5.dt", Conversion::latin1, Alphabet::letters, Family::words,
     1, 2},
    {6, "Numeri...........", 15, "", Conversion::none, Alphabet::digits, Family::numbers, 1, 2},
};

inline constexpr int kTypeCount = static_cast<int>(std::size(kSearchTypes));

// The row of TIPO2, or nullptr for 0 (no type chosen yet) and any number without a row.
constexpr const SearchType* search_type(int TIPO2) {
    return TIPO2 >= 1 && TIPO2 <= kTypeCount ? &kSearchTypes[TIPO2 - 1] : nullptr;
}

// The family of TIPO2; a number without a row (0 before the first choice) counts as words.
constexpr Family family_of(int TIPO2) {
    const SearchType* t = search_type(TIPO2);
    return t ? t->family : Family::words;
}

constexpr bool is_numbers(int TIPO2) { return family_of(TIPO2) == Family::numbers; }

constexpr const char* records_file(Family f) {
    for (const RecordsFamily& r : kFamilies) {
        if (r.family == f) return r.records;
    }
    return "";
}

// The records file of the game about to be played (NOMSELEZ).
constexpr const char* records_file(int TIPO2) { return records_file(family_of(TIPO2)); }

// The first type of a family, in menu order; 0 when it has none.
constexpr int first_type_of(Family f) {
    for (const SearchType& t : kSearchTypes) {
        if (t.family == f) return t.TIPO2;
    }
    return 0;
}

// Words in the file of a type, and in each of its nine blocks (one block per word length
// 4 to 12); 0 for a type without a file.
constexpr int list_size(const SearchType& t) {
    if (t.alphabet == Alphabet::digits) return 0;
    return t.conversion == Conversion::none ? 144 : 72;
}
constexpr int block_size(const SearchType& t) { return list_size(t) / 9; }

// What the game relies on, checked when it is built: numbers follow the menu order from 1,
// labels go down the menu box two rows apart, and a type has a word file exactly when its
// entries are words, which is the words family.
constexpr bool table_holds() {
    for (int i = 0; i < kTypeCount; ++i) {
        const SearchType& t = kSearchTypes[i];
        bool words = t.alphabet == Alphabet::letters;
        if (t.TIPO2 != i + 1 || std::string_view(t.label).size() != 17) return false;
        if (t.row != 5 + 2 * i || t.row > 17) return false;
        if (words != !std::string_view(t.file).empty()) return false;
        if (words != (t.family == Family::words)) return false;
    }
    return true;
}
static_assert(table_holds(), "a row of kSearchTypes breaks the rules above");

}  // namespace tp
