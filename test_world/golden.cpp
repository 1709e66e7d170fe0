/*
 * Writes a screen as text, reads such text back and reports where the two differ. The text holds
 * the rows, each closed by a bar, with coloured runs marked by a letter; a legend explaining the
 * letters and a cursor line follow. golden_text() makes it, parse_golden() turns it into cells
 * again, and golden_diff() parses a stored text and compares it cell by cell, letting a mask
 * excuse some areas. Both directions have to agree on the escapes, the default look and how blink
 * is stored.
 */
#include "test_world/golden.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "terminal/glyphs.h"

namespace tp {
namespace {

// The visible look of a cell, with blink split from the foreground. The ordering lets it be a map
// key, and the default, 7 on 0, is the look that is written without a run.
struct Ink {
    int fg = 7;  // 0-15
    int bg = 0;
    bool blink = false;
    // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 sees a 0 in the defaulted <=>
    auto operator<=>(const Ink&) const = default;
};

bool blank(uint8_t ch) { return ch == ' ' || ch == 0; }

// Brings a cell to what can be seen. A blank shows no foreground, so it always counts as 7 without
// blink; otherwise fg 30 becomes 14 with blink, since 30 & 15 is 14 and 30 >= 16.
Ink look(const Cell& c) {
    if (blank(c.ch)) return {7, c.bg, false};
    return {c.fg & 15, c.bg, c.fg >= 16};
}

std::string describe(const Ink& l) {
    return "fg " + std::to_string(l.fg) + " bg " + std::to_string(l.bg) + (l.blink ? " blink" : "");
}

std::string glyph(uint8_t ch) {
    // These three are markup in a row, so they go out behind a backslash. A bar needs none:
    // parse_row() takes just the last one as the end.
    if (ch == '{' || ch == '}' || ch == '\\') return std::string("\\") + static_cast<char>(ch);
    return utf8(cp437_to_unicode(ch));
}

const std::map<std::string, uint8_t>& from_glyph() {
    static const std::map<std::string, uint8_t> m = [] {
        std::map<std::string, uint8_t> out;
        // Runs downwards so that where two bytes share a character the lower one is written last
        // and wins. Byte 0 gets no entry.
        for (int b = 255; b >= 1; --b)
            out[utf8(cp437_to_unicode(static_cast<uint8_t>(b)))] = static_cast<uint8_t>(b);
        return out;
    }();
    return m;
}

using Parsed = GoldenCells;

// The length follows from the lead byte's top bits: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is 14,
// so 3.
size_t utf8_len(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 6) return 2;
    if ((lead >> 4) == 14) return 3;
    return 4;
}

// Reads one row line into cells; returns "" or the reason it does not parse.
std::string parse_row(const std::string& line, const std::map<char, Ink>& legend,
                      std::array<Cell, kCols>& out) {
    // The closing bar keeps trailing blanks part of the row, so its width can be checked.
    if (line.empty() || line.back() != '|') return "row does not end in |";
    std::string body = line.substr(0, line.size() - 1);
    int col = 0;
    Ink cur;
    bool in_run = false;
    for (size_t i = 0; i < body.size();) {
        uint8_t ch = 0;
        // Opens a run such as "{a:". Runs do not nest: inside one, a further brace is looked up as
        // an ordinary character.
        if (body[i] == '{' && !in_run) {
            if (i + 2 >= body.size() || body[i + 2] != ':') return "bad run start";
            auto it = legend.find(body[i + 1]);
            if (it == legend.end()) return std::string("letter not in legend: ") + body[i + 1];
            cur = it->second;
            in_run = true;
            i += 3;
            continue;
        }
        if (body[i] == '}' && in_run) {
            in_run = false;
            cur = Ink{};
            ++i;
            continue;
        }
        if (body[i] == '\\' && i + 1 < body.size()) {
            // The byte after a backslash is taken as it stands, so an escaped brace neither opens
            // nor closes a run.
            ch = static_cast<uint8_t>(body[i + 1]);
            i += 2;
        } else {
            size_t n = utf8_len(static_cast<uint8_t>(body[i]));
            auto it = from_glyph().find(body.substr(i, n));
            if (it == from_glyph().end()) return "unknown character";
            ch = it->second;
            i += n;
        }
        if (col >= kCols) return "row longer than 80 cells";
        Cell c;
        c.ch = ch;
        // Puts blink back into the foreground as look() expects it: 14 with blink is stored as 30.
        c.fg = static_cast<uint8_t>(cur.fg + (cur.blink ? 16 : 0));
        c.bg = static_cast<uint8_t>(cur.bg);
        out[col++] = c;
    }
    if (in_run) return "run not closed";
    if (col != kCols) return "row has " + std::to_string(col) + " cells, not 80";
    return "";
}

// "a: fg 14 bg 1", and " blink" after it for a blinking run.
bool legend_line(const std::string& l, Ink& lk) {
    if (l.size() < 2 || l[1] != ':') return false;
    std::istringstream in(l.substr(2));
    std::string fg, bg, blink;
    if (!(in >> fg >> lk.fg >> bg >> lk.bg) || fg != "fg" || bg != "bg") return false;
    in >> blink;
    // A missing third word leaves `blink` empty, which reads as a steady colour.
    lk.blink = blink == "blink";
    return true;
}

// "cursor 25,1 hidden"
bool cursor_line(const std::string& l, Parsed& p) {
    std::istringstream in(l);
    std::string word, shown;
    char comma = 0;
    if (!(in >> word >> p.row >> comma >> p.col >> shown) || word != "cursor" || comma != ',') {
        return false;
    }
    p.visible = shown == "shown";
    return true;
}

// "5" or "42-58", within 1..most.
bool span(const std::string& w, int most, int& from, int& to) {
    std::istringstream in(w);
    char dash = 0;
    if (!(in >> from)) return false;
    to = from;
    // For "42-58" the first read stops at the dash and the second gives 58; for "5" no dash
    // follows and `to` stays 5.
    if (in >> dash && (dash != '-' || !(in >> to))) return false;
    in >> std::ws;
    // Requiring the end of the text refuses leftovers, as in "5-7x".
    return in.eof() && from >= 1 && from <= to && to <= most;
}

bool capital(uint8_t ch) { return ch >= 'A' && ch <= 'Z'; }

}  // namespace

std::string parse_golden(const std::string& golden, GoldenCells& out) {
    std::vector<std::string> lines;
    std::istringstream in(golden);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    if (lines.size() < static_cast<size_t>(kRows) + 1) return "golden has fewer than 26 lines";
    std::map<char, Ink> legend;
    bool cursor = false;
    // The lines after the rows are read first, because parse_row() needs the whole legend to
    // resolve its letters. Empty lines are passed over, and a letter defined twice keeps its last
    // meaning. On an error `out` may already be partly filled.
    for (size_t i = kRows; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        Ink lk;
        if (legend_line(l, lk)) {
            legend[l[0]] = lk;
        } else if (cursor_line(l, out)) {
            cursor = true;
        } else if (!l.empty()) {
            return "line " + std::to_string(i + 1) + " is neither legend nor cursor";
        }
    }
    if (!cursor) return "golden has no cursor line";
    for (int r = 0; r < kRows; ++r) {
        std::string why = parse_row(lines[r], legend, out.cells[r]);
        if (!why.empty()) return "row " + std::to_string(r + 1) + ": " + why;
    }
    return "";
}

std::string parse_mask(const std::string& text, GoldenMask& out) {
    out = {};
    std::istringstream in(text);
    int n = 0;
    for (std::string l; std::getline(in, l);) {
        // Counts comments and empty lines too, so the number in the message matches the text.
        ++n;
        if (l.empty() || l[0] == '#') continue;
        std::istringstream words(l);
        std::string kind, rows, cols, more;
        GoldenMask::Area a{};
        // "time 1 42-58" covers row 1, columns 42 to 58. A fourth word makes the line invalid.
        if (!(words >> kind >> rows >> cols) || (words >> more) ||
            !span(rows, kRows, a.row0, a.row1) || !span(cols, kCols, a.col0, a.col1) ||
            (kind != "time" && kind != "letters")) {
            return "mask line " + std::to_string(n) + " is not time|letters ROWS COLS";
        }
        (kind == "time" ? out.time : out.letters).push_back(a);
    }
    return "";
}

namespace {

std::string cell_text(const Cell& c) {
    std::string s = "'" + utf8(cp437_to_unicode(c.ch)) + "' (" + std::to_string(c.ch) + ")";
    if (blank(c.ch)) return s + " bg " + std::to_string(c.bg);
    return s + " " + describe(look(c));
}

}  // namespace

std::string golden_text(const Screen& screen) {
    // Letters are handed out in the order the looks first appear, from the top left, so the same
    // screen gives the same text. `order` keeps that sequence for the legend, which the map would
    // sort by colour.
    std::map<Ink, char> letters;
    std::vector<Ink> order;
    const char* names = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string out;
    for (int r = 1; r <= kRows; ++r) {
        bool in_run = false;
        Ink cur;
        for (int c = 1; c <= kCols; ++c) {
            const Cell& cell = screen.at(r, c);
            Ink l = look(cell);
            // A blank on the run's background carries the run on: its colour cannot be seen.
            if (in_run && blank(cell.ch) && cell.bg == cur.bg) l = cur;
            // Closes the run before a cell of another look, which may then open its own below.
            if (in_run && l != cur) {
                out += '}';
                in_run = false;
            }
            // The default look stays bare, matching the `Ink{}` parse_row() falls back to outside
            // a run.
            if (!in_run && l != Ink{}) {
                auto it = letters.find(l);
                if (it == letters.end()) {
                    it = letters.emplace(l, names[order.size() % 62]).first;
                    order.push_back(l);
                }
                out += '{';
                out += it->second;
                out += ':';
                in_run = true;
                cur = l;
            }
            out += glyph(cell.ch);
        }
        // A run never crosses a row end, so each row parses by itself.
        if (in_run) out += '}';
        out += "|\n";
    }
    for (const Ink& l : order) out += std::string(1, letters[l]) + ": " + describe(l) + "\n";
    out += "cursor " + std::to_string(screen.row()) + "," + std::to_string(screen.col()) +
           (screen.cursor_visible() ? " shown" : " hidden") + "\n";
    return out;
}

std::string golden_diff(const Screen& screen, const std::string& golden, int limit) {
    return golden_diff(
        GoldenCells{screen.cells(), screen.row(), screen.col(), screen.cursor_visible()}, golden,
        GoldenMask{}, limit);
}

std::string golden_diff(const GoldenCells& got, const std::string& golden, const GoldenMask& mask,
                        int limit) {
    Parsed p;
    std::string why = parse_golden(golden, p);
    if (!why.empty()) return "golden does not parse: " + why + "\n";
    auto in = [](const std::vector<GoldenMask::Area>& areas, int r, int c) {
        return std::ranges::any_of(areas, [&](const GoldenMask::Area& a) { return a.holds(r, c); });
    };
    std::string out;
    int n = 0;
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kCols; ++c) {
            // In a time area nothing is compared, neither character nor colours.
            if (in(mask.time, r, c)) continue;
            const Cell& g = got.cells[r - 1][c - 1];
            const Cell& want = p.cells[r - 1][c - 1];
            // Compares looks, not raw colours: a blank carried along in a run comes back with the
            // run's foreground, yet equals one stored with another foreground on the same
            // background.
            if (g.ch == want.ch && look(g) == look(want)) continue;
            // In a letters area one capital may stand for another, 'Q' for 'A', if the look
            // agrees; 'a' for 'A' still differs.
            if (in(mask.letters, r, c) && capital(g.ch) && capital(want.ch) &&
                look(g) == look(want)) {
                continue;
            }
            // Counting goes on past the limit so the total is known: 14 differences with a limit
            // of 10 end in "... 4 more cells differ".
            if (++n <= limit) {
                out += "row " + std::to_string(r) + " col " + std::to_string(c) + ": want " +
                       cell_text(want) + ", got " + cell_text(g) + "\n";
            }
        }
    }
    if (n > limit) out += "... " + std::to_string(n - limit) + " more cells differ\n";
    // The mask has no say here: the cursor's place and visibility must match exactly.
    if (p.row != got.row || p.col != got.col || p.visible != got.visible) {
        out += "cursor: want " + std::to_string(p.row) + "," + std::to_string(p.col) +
               (p.visible ? " shown" : " hidden") + ", got " + std::to_string(got.row) + "," +
               std::to_string(got.col) + (got.visible ? " shown" : " hidden") + "\n";
    }
    return out;
}

// A file that cannot be opened gives "", which parse_golden() then reports as having too few
// lines.
std::string read_golden(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool write_golden(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return !out.fail();
}

}  // namespace tp
