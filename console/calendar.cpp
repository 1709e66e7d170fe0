/*
 * Converts dates to day counts and back through years that start in March, which puts the leap day
 * last. day_number does not check its input; read_date does, by converting there and back.
 * date_text writes the form read_date takes.
 */
#include "console/calendar.h"

namespace tp {

// The days-from-civil count of the proleptic Gregorian calendar.
int32_t day_number(int year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const int era = year / 400;
    const int yoe = year - era * 400;
    // Days since 1 March: April is month 1, (153 + 2) / 5 = 31.
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void date_of(int32_t day, int& year, int& month, int& mday) {
    const int32_t z = day + 719468;
    const int32_t era = z / 146097;
    const int32_t doe = z - era * 146097;
    // Takes out the leap days before dividing. On an era's last day, 146096 - 100 + 4 - 1 = 145999
    // gives year 399; without the last term it would be 400.
    const int32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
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
    // A day past the month's end rolls over: 31 April becomes 1 May, so the comparison fails.
    const int32_t n = day_number(y, m, d);
    int yy = 0, mm = 0, dd = 0;
    date_of(n, yy, mm, dd);
    if (yy != y || mm != m || dd != d) return std::nullopt;  // 31 April, 29 February 2027
    return n;
}

std::string date_text(int32_t day) {
    int y = 0, m = 0, d = 0;
    date_of(day, y, m, d);
    // The year is not padded; four digits come out from 1000 to 9999.
    std::string out = std::to_string(y) + "-";
    out += (m < 10 ? "0" : "") + std::to_string(m) + "-";
    out += (d < 10 ? "0" : "") + std::to_string(d);
    return out;
}

}  // namespace tp
