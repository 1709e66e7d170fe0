#include "terminal/glyphs.h"

#include <iconv.h>
#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <cstdlib>

namespace tp {

namespace {

// Text colour numbers 0-7 (black, blue, green, cyan, red, magenta, brown, grey)
// in the terminal's order (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int kTerminalOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// Converts one character at a time, so one that the set lacks costs a single '?' and the rest
// still goes through. Bytes below 32 become their pictures, not control codes: a newline byte
// turns into U+25D9, so line ends have to be added after this call.
std::string cp437_to_charset(const std::string& text, const std::string& charset) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value is (iconv_t)-1
    auto* const kFailed = reinterpret_cast<iconv_t>(-1);
    // The target set comes first, the source second. If the set is unknown the loop still runs:
    // ASCII passes and other characters become '?'.
    iconv_t cd = ::iconv_open(charset.c_str(), "UTF-8");
    std::string out;
    for (unsigned char ch : text) {
        if (ch >= 32 && ch < 127) {
            out += static_cast<char>(ch);
            continue;
        }
        std::string in = utf8(cp437_to_unicode(ch));
        char buf[16];
        char* from = in.data();
        char* to = buf;
        size_t from_left = in.size(), to_left = sizeof buf;
        // The second iconv call, with no input, writes whatever bytes a set with shift states
        // needs to return to its start state, so each piece stands alone among the ASCII copied
        // directly.
        if (cd == kFailed ||
            ::iconv(cd, &from, &from_left, &to, &to_left) == static_cast<size_t>(-1) ||
            ::iconv(cd, nullptr, nullptr, &to, &to_left) == static_cast<size_t>(-1)) {
            out += '?';
        } else {
            out.append(buf, static_cast<size_t>(to - buf));
        }
        // Resets the converter after a failure as well, so no half-finished state reaches the next
        // character.
        if (cd != kFailed) ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    if (cd != kFailed) ::iconv_close(cd);
    return out;
}

namespace {

// The character set of the player's locale. A locale named but not installed still
// tells by its name whether it is UTF-8.
std::string locale_charset() {
    // Reads the locale from the environment into an object of its own; the program's global locale
    // is not changed.
    if (locale_t loc = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
        // Copied into a string before the locale is freed, since the returned pointer may not
        // outlive it.
        std::string set = ::nl_langinfo_l(CODESET, loc);
        ::freelocale(loc);
        return set;
    }
    // The order in which POSIX lets these variables override one another. An empty one counts as
    // unset, and the first that is set decides alone.
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string name;
        for (const char* p = v; *p; ++p) {
            // Lower case without hyphens, so that "it_IT.UTF-8" and "it_IT.utf8" both contain
            // "utf8".
            if (*p != '-') name += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        }
        // Anything else is taken as plain ASCII under the name glibc gives it, so characters
        // outside ASCII come out as '?'.
        return name.find("utf8") != std::string::npos ? "UTF-8" : "ANSI_X3.4-1968";
    }
    return "ANSI_X3.4-1968";
}

}  // namespace

std::string cp437_to_locale(const std::string& text) {
    return cp437_to_charset(text, locale_charset());
}

// In fg, bit 16 is blink, bit 8 bright, and the low three bits the colour. For 28 (16 + 8 + 4)
// that is blinking bright red: colour 9 with 16 colours, colour 1 plus bold with 8.
TermColour map_colour(int fg, int bg, int colors) {
    TermColour c;
    c.blink = (fg & 16) != 0;
    bool bright = (fg & 8) != 0;
    c.fg = kTerminalOrder[fg & 7];
    c.bg = kTerminalOrder[bg & 7];  // a background 8-15 shows as its dim colour
    if (bright) {
        if (colors >= 16) {
            c.fg += 8;
        } else {
            c.bold = true;
        }
    }
    return c;
}

namespace {

// Brightness of the 16 text colours (the usual palette's luma, 0-255).
constexpr int kLuma[16] = {0, 12, 122, 134, 36, 48, 97, 170, 85, 97, 207, 219, 121, 133, 243, 255};

}  // namespace

// Blink is kept at any number of colours. Below 8 colours, fg and bg stay at their defaults and
// the difference in brightness is told by attributes instead.
Look look_of(int fg, int bg, int colors, bool has_dim) {
    Look l;
    l.blink = (fg & 16) != 0;
    if (colors >= 8) {
        TermColour tc = map_colour(fg, bg, colors);
        // Grey on black is left as the terminal's own colours, so ordinary text follows the user's
        // scheme. On 8 colours bright white on black lands here too and keeps only its bold.
        if (!(tc.fg == 7 && tc.bg == 0)) {
            l.fg = tc.fg;
            l.bg = tc.bg;
        }
        l.bold = tc.bold;
        return l;
    }
    int f = fg & 15, b = bg & 7;
    // Dark text on a lighter ground is shown reversed: 1 on 7 compares 12 with 170. White on grey,
    // 255 against 170, stays normal and gets bold.
    l.reverse = kLuma[b] > kLuma[f];
    // The lighter of the two colours decides the attribute. When reversed it is a background of 0
    // to 7, so reverse never comes with bold, dim or underline here.
    int text = l.reverse ? b : f;
    if (text == 8) {
        (has_dim ? l.dim : l.underline) = true;
    } else if (text > 8) {
        l.bold = true;
    }
    return l;
}

namespace {

// One table row: the code to look for and the character that takes its place. In kAcsAscii the
// code is a line-drawing letter, not a Unicode value.
struct Stand {
    char32_t cp;
    char as;
};

// The VT100 line-drawing letters: every line, corner, tee and cross of either weight,
// blocks and shades, arrows and triangles, and the few signs the set has.
constexpr Stand kAcs[] = {
    {0x2500, 'q'}, {0x2550, 'q'}, {0x2502, 'x'}, {0x2551, 'x'}, {0x250C, 'l'}, {0x2552, 'l'},
    {0x2553, 'l'}, {0x2554, 'l'}, {0x2510, 'k'}, {0x2555, 'k'}, {0x2556, 'k'}, {0x2557, 'k'},
    {0x2514, 'm'}, {0x2558, 'm'}, {0x2559, 'm'}, {0x255A, 'm'}, {0x2518, 'j'}, {0x255B, 'j'},
    {0x255C, 'j'}, {0x255D, 'j'}, {0x251C, 't'}, {0x255E, 't'}, {0x255F, 't'}, {0x2560, 't'},
    {0x2524, 'u'}, {0x2561, 'u'}, {0x2562, 'u'}, {0x2563, 'u'}, {0x252C, 'w'}, {0x2564, 'w'},
    {0x2565, 'w'}, {0x2566, 'w'}, {0x2534, 'v'}, {0x2567, 'v'}, {0x2568, 'v'}, {0x2569, 'v'},
    {0x253C, 'n'}, {0x256A, 'n'}, {0x256B, 'n'}, {0x256C, 'n'}, {0x2588, '0'}, {0x2580, '0'},
    {0x2584, '0'}, {0x258C, '0'}, {0x2590, '0'}, {0x25A0, '0'}, {0x2591, 'a'}, {0x2592, 'a'},
    {0x2593, 'a'}, {0x2191, '-'}, {0x25B2, '-'}, {0x2193, '.'}, {0x25BC, '.'}, {0x2192, '+'},
    {0x25BA, '+'}, {0x2190, ','}, {0x25C4, ','}, {0x00B0, 'f'}, {0x00B1, 'g'}, {0x2264, 'y'},
    {0x2265, 'z'}, {0x03C0, '{'}, {0x00A3, '}'}, {0x00B7, '~'}, {0x2219, '~'}, {0x2022, '~'},
};

// Plain ASCII for the line-drawing letters, then for a few signs of their own.
constexpr Stand kAcsAscii[] = {
    {'q', '-'}, {'x', '|'}, {'l', '+'}, {'k', '+'}, {'m', '+'}, {'j', '+'}, {'t', '+'}, {'u', '+'},
    {'w', '+'}, {'v', '+'}, {'n', '+'}, {'0', '#'}, {'a', '#'}, {'-', '^'}, {'.', 'v'}, {'+', '>'},
    {',', '<'}, {'f', 'o'}, {'g', '+'}, {'y', '<'}, {'z', '>'}, {'{', 'p'}, {'}', 'L'}, {'~', '.'},
};
// Consulted last, for signs with no line-drawing letter. Code points from U+00C0 to U+00FF would
// have no effect here, as ascii_fallback answers them earlier.
constexpr Stand kAscii[] = {
    {0x00A0, ' '}, {0x00A1, '!'}, {0x00A2, 'c'}, {0x00AA, 'a'}, {0x00AB, '<'},
    {0x00BA, 'o'}, {0x00BB, '>'}, {0x00BF, '?'}, {0x0192, 'f'},
};

// The first matching row wins. 0 means not found, so no row may have 0 as its replacement.
template <size_t N>
char find(const Stand (&table)[N], char32_t cp) {
    for (const Stand& s : table) {
        if (s.cp == cp) return s.as;
    }
    return 0;
}

}  // namespace

// Returns 0 when the line-drawing set has nothing close.
char acs_letter(char32_t cp) { return find(kAcs, cp); }

// Goes from the exact to the rough: ASCII as it is, accented letters without their marks, then the
// line-drawing letter's ASCII form, then kAscii, and '?' at the end. U+2550 goes through 'q' to
// '-', and the pound sign through '}' to 'L'.
char ascii_fallback(char32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return static_cast<char>(cp);
    // Latin-1 letters without their marks, from U+00C0.
    static constexpr char kLatin[] =
        "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPs"
        "aaaaaaaceeeeiiiidnooooo/ouuuuypy";
    // The table has 64 entries in code point order, so U+00E9 reads entry 41, an 'e'.
    if (cp >= 0xC0 && cp <= 0xFF) return kLatin[cp - 0xC0];
    // With no line-drawing letter this looks up 0, which no row holds, so the search falls through
    // to kAscii.
    char c = find(kAcsAscii, static_cast<char32_t>(static_cast<unsigned char>(acs_letter(cp))));
    if (!c) c = find(kAscii, cp);
    return c ? c : '?';
}

// Gives each foreground and background its own number, with bg in the low three bits, so bg must
// be 0 to 7: 1 on 4 gives 6 * 8 + 4 = 52. Foregrounds 8 to 15 keep their bit 8 and land on 64 to
// 127. Bold and blink are not part of the number.
int colour_pair(const TermColour& c) {
    // Light grey (7) on black (0) must land on 0: flip the low three bits of the foreground.
    return ((c.fg ^ 7) << 3) | c.bg;
}

}  // namespace tp
