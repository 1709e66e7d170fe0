// The reader of puzzle codes on any text: it refuses with a reason, or names a puzzle
// in range whose code reads back to the same puzzle; dates likewise.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "puzzle/codice.h"
#include "state/search_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    std::string why;
    std::optional<tp::PuzzleId> p = tp::read_code(text, &why);
    if (!p) {
        if (why.empty()) abort();
    } else {
        if (!tp::search_type(p->TIPO2) || p->seed < 0 || p->seed >= tp::kSeeds) abort();
        if ((p->seed >= tp::kClockTicks && p->seed < tp::kDayBase) || p->list < 0 ||
            p->list >= tp::kListChecks || (tp::is_numbers(p->TIPO2) && p->list != 0)) {
            abort();
        }
        const std::string code = tp::code_text(*p);
        std::optional<tp::PuzzleId> again = tp::read_code(code);
        if (!again || again->TIPO2 != p->TIPO2 || again->seed != p->seed ||
            again->list != p->list) {
            abort();
        }
        // Only the hyphen, blanks and the case may differ from the code as written (in
        // ASCII; dashes and fullwidth forms read as their plain twins).
        std::string bare;
        bool ascii = true;
        for (char c : text) {
            if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
            if (c == '-' || c == ' ') continue;
            bare += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
        std::string written = code;
        written.erase(written.find('-'), 1);
        if (ascii && bare != written) abort();
        if (int32_t day = tp::day_of(*p); day >= 0) tp::of_day(day);
    }
    if (std::optional<int32_t> day = tp::read_date(text)) {
        if (tp::date_text(*day) != text) abort();
    }
    return 0;
}
