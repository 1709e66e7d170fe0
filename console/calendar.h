#pragma once
// Dates of the common calendar as day numbers, and written AAAA-MM-GG: the day's puzzle,
// the days played.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tp {

// Days since 1 January 1970 of a date of the common calendar, and back.
int32_t day_number(int year, int month, int day);
void date_of(int32_t day, int& year, int& month, int& mday);
// A date written AAAA-MM-GG, from 1970 on; std::nullopt for anything else.
std::optional<int32_t> read_date(std::string_view text);
std::string date_text(int32_t day);  // AAAA-MM-GG

}  // namespace tp
