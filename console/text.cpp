/*
 * Builds, cuts and converts byte strings, one byte per character. Nothing here keeps state: each
 * function works from its arguments and returns a new value. Counts and positions out of range
 * give an empty or shortened string, not an exception. Number formatting and val() both expect the
 * C numeric locale, where the decimal point is a dot.
 */
#include "console/text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace tp {

std::string num_text(int n) {
    // Widened before negating, since the lowest int has no positive counterpart in int.
    return n < 0 ? "-" + std::to_string(-static_cast<long>(n)) : " " + std::to_string(n);
}

std::string num_item(int n) { return num_text(n) + " "; }

std::string num_item(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7G", v);
    std::string s = buf;
    bool neg = !s.empty() && s[0] == '-';
    if (neg) s.erase(0, 1);
    // The sign is already off, so -0.25 passes here as 0.25 and ends as "-.25 ".
    if (s.size() > 1 && s[0] == '0' && s[1] == '.') s.erase(0, 1);  // .5, not 0.5
    return (neg ? "-" : " ") + s + " ";
}

std::string repeat(const std::string& c, int n) {
    if (c.empty() || n <= 0) return "";
    return std::string(static_cast<size_t>(n), c[0]);
}

std::string spaces(int n) { return n > 0 ? std::string(static_cast<size_t>(n), ' ') : ""; }

// Keeps the low byte only: 321 gives 65, "A".
std::string chr(int code) { return std::string(1, static_cast<char>(code & 0xFF)); }

int len(const std::string& s) { return static_cast<int>(s.size()); }

std::string left(const std::string& s, int n) {
    if (n <= 0) return "";
    return s.substr(0, static_cast<size_t>(n));
}

std::string right(const std::string& s, int n) {
    if (n <= 0) return "";
    // Must precede the subtraction below, which is unsigned and would wrap around.
    if (static_cast<size_t>(n) >= s.size()) return s;
    return s.substr(s.size() - static_cast<size_t>(n));
}

std::string mid(const std::string& s, int pos, int n) {
    // substr throws when its start is past the end, so pos is checked first.
    if (pos < 1 || n <= 0 || static_cast<size_t>(pos) > s.size()) return "";
    return s.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(n));
}

std::string mid(const std::string& s, int pos) {
    if (pos < 1 || static_cast<size_t>(pos) > s.size()) return "";
    return s.substr(static_cast<size_t>(pos - 1));
}

std::string ucase(std::string s) {
    for (char& c : s) {
        // Only ASCII letters change; accented bytes stay as they are.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return s;
}

std::string lcase(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return s;
}

// Blanks count nowhere; the number ends at the first other character.
double val(const std::string& s) {
    std::string t;
    bool sign_ok = true, point = false, digits = false;
    for (char c : s) {
        if (c == ' ' || c == '\t') continue;
        if (sign_ok && (c == '+' || c == '-')) {
            t += c;
        } else if (c >= '0' && c <= '9') {
            t += c;
            digits = true;
        } else if (c == '.' && !point) {
            t += c;
            point = true;
        } else {
            break;
        }
        // Any accepted character closes the place for a sign: "1-2" gives 1.
        sign_ok = false;
        if (t.size() > 400) break;
    }
    if (!digits) return 0;
    return std::strtod(t.c_str(), nullptr);
}

int16_t to_int16(double v) {
    // NaN would slip through both range tests below and reach the cast, which is undefined for it.
    if (std::isnan(v)) return 0;
    // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
    double r = std::nearbyint(v);
    if (r > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    if (r < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(r);
}

std::string trim(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    // A non-blank exists here, so the second search cannot fail.
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace tp
