// The saved game salva.dt and its flag contr.dt.
#include "store/salva.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/items.h"
#include "state/game_files.h"

namespace tp {
namespace {

constexpr int kRows = 19;
constexpr int kCols = 17;
constexpr int kWords = 18;
constexpr int kMaxWord = 12;
constexpr int kMaxMinutes = 99;  // the clock shows the minutes in two columns

// Everything the file holds, read apart from the game state so that a damaged file
// leaves the state untouched.
struct SavedGame {
    std::string PAR2[19];
    int16_t UNC[19] = {};
    std::string RI[20][18];
    int16_t LL[20][18] = {};
    int16_t CUL[20][18] = {};
    int16_t PANU = 0;
    int16_t MIN = 0;
    int16_t NNN = 0;
    int16_t SOU = 0;
    std::string PARMEM[19];
};

// Line of the file that holds word u, cell (r, c), the counts, found text k.
int word_line(int u) { return u; }
int cell_line(int r, int c) { return kWords + (r - 1) * kCols + c; }
constexpr int kCountsLine = kWords + kRows * kCols + 1;
int found_line(int k) { return kCountsLine + k; }

// No control characters, and no double quote: the text could not be saved again.
bool printable(const std::string& t) {
    return std::all_of(t.begin(), t.end(),
                       [](unsigned char ch) { return ch >= 32 && ch != 127 && ch != '"'; });
}

bool in_range(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The first fault found while reading, with the line it stands on.
struct Fault {
    int line = 0;
    std::string what;
    void note(int at, const std::string& text) {
        if (line == 0) {
            line = at;
            what = text;
        }
    }
};

void check_word(Fault& f, int line, const std::string& w, const char* what) {
    if (static_cast<int>(w.size()) > kMaxWord) {
        f.note(line, std::string(what) + " longer than 12 characters");
    } else if (!printable(w)) {
        f.note(line, std::string(what) + " holds a control character or a quote");
    }
}

// What play takes for granted between the fields: each accepted word adds one
// found text, one found flag and its letters' cells marked found, and the two
// words of a length differ (the generator draws them so).
void check_relations(Fault& f, const SavedGame& g) {
    for (int u = 2; u <= kWords; u += 2) {
        if (g.PAR2[u] == g.PAR2[u - 1]) f.note(word_line(u), "word same as the word before");
    }
    int flagged = 0;
    for (int u = 1; u <= kWords; ++u) flagged += g.UNC[u];
    if (g.NNN != g.PANU) f.note(kCountsLine, "found words listed not as many as words found");
    if (flagged != g.PANU) f.note(kCountsLine, "found flags not as many as words found");
    std::string found_letters;
    for (int k = 1; k <= g.NNN; ++k) {
        bool flagged_word = false;
        for (int u = 1; u <= kWords; ++u) {
            flagged_word = flagged_word || (g.UNC[u] == 1 && g.PAR2[u] == g.PARMEM[k]);
        }
        if (!flagged_word) f.note(found_line(k), "found word not flagged in the word list");
        for (int j = 1; j < k; ++j) {
            if (g.PARMEM[j] == g.PARMEM[k]) f.note(found_line(k), "found word listed twice");
        }
        found_letters += g.PARMEM[k];
    }
    // A found cell is never selected again, so the found words own their cells alone.
    std::string cell_letters;
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kCols; ++c) {
            if (g.CUL[r][c] == 2) cell_letters += g.RI[r][c];
        }
    }
    std::sort(found_letters.begin(), found_letters.end());
    std::sort(cell_letters.begin(), cell_letters.end());
    if (found_letters != cell_letters) {
        f.note(kCountsLine, "cells marked found do not hold the found words");
    }
}

void load(Stato& s, Console& con, const std::string& name) {
    SavedGame g;
    Fault f;
    con.open_input(name);
    for (int u = 1; u <= kWords; ++u) {
        g.PAR2[u] = con.input_text();
        g.UNC[u] = con.input_int();
        // The word list on the play screen has room for two words of each length.
        const int want = (u + 1) / 2 + 3;
        if (static_cast<int>(g.PAR2[u].size()) != want) {
            f.note(word_line(u), "word of " + std::to_string(g.PAR2[u].size()) + " characters, " +
                                     std::to_string(want) + " expected");
        }
        check_word(f, word_line(u), g.PAR2[u], "word");
        if (!in_range(g.UNC[u], 0, 1)) f.note(word_line(u), "found flag not 0 or 1");
    }
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kCols; ++c) {
            g.RI[r][c] = con.input_text();
            g.LL[r][c] = con.input_int();
            g.CUL[r][c] = con.input_int();
            const int line = cell_line(r, c);
            if (g.RI[r][c].size() != 1 || !printable(g.RI[r][c])) {
                f.note(line, "cell text is not one printable character");
            }
            if (g.LL[r][c] != 0) f.note(line, "cell value not 0");
            // A selection in progress is saved as plain cells.
            if (g.CUL[r][c] != 0 && g.CUL[r][c] != 2) f.note(line, "cell mark not 0 or 2");
        }
    }
    g.PANU = con.input_int();
    g.MIN = con.input_int();
    g.NNN = con.input_int();
    g.SOU = con.input_int();
    if (!in_range(g.PANU, 0, kWords)) f.note(kCountsLine, "words found not 0 to 18");
    if (!in_range(g.MIN, 0, kMaxMinutes)) f.note(kCountsLine, "minutes left not 0 to 99");
    if (!in_range(g.SOU, 0, 1)) f.note(kCountsLine, "sound switch not 0 or 1");
    if (!in_range(g.NNN, 0, kWords)) {
        f.note(kCountsLine, "found words not 0 to 18");
    } else {
        for (int k = 1; k <= g.NNN; ++k) {
            g.PARMEM[k] = con.input_text();
            check_word(f, found_line(k), g.PARMEM[k], "found word");
        }
    }
    con.close_file();
    if (f.line == 0) check_relations(f, g);
    if (f.line != 0) {
        con.fatal("Damaged saved game " + name + ", line " + std::to_string(f.line) + ": " +
                  f.what);
    }

    for (int u = 1; u <= kWords; ++u) {
        s.PAR2[u] = g.PAR2[u];
        s.UNC[u] = g.UNC[u];
    }
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kCols; ++c) {
            s.RI[r][c] = g.RI[r][c];
            s.LL[r][c] = g.LL[r][c];
            s.CUL[r][c] = g.CUL[r][c];
        }
    }
    s.PANU = g.PANU;
    s.MIN = g.MIN;
    s.NNN = g.NNN;
    s.SOU = g.SOU;
    // Entries above NNN keep what they held: they are never read.
    for (int k = 1; k <= g.NNN; ++k) s.PARMEM[k] = g.PARMEM[k];
}

void store(const Stato& s, Console& con, const std::string& name) {
    con.open_output(name);
    for (int u = 1; u <= kWords; ++u) con.write_record({s.PAR2[u], s.UNC[u]});
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kCols; ++c) {
            // A cell of the word being entered is saved as plain; the selection in
            // play stays as it is, so the next confirmation still sees all of it.
            const int mark = s.CUL[r][c] == 1 ? 0 : s.CUL[r][c];
            con.write_record({s.RI[r][c], s.LL[r][c], mark});
        }
    }
    con.write_record({s.PANU, s.MIN, s.NNN, s.SOU});
    for (int k = 1; k <= s.NNN && k <= kWords; ++k) con.write_record({s.PARMEM[k]});
    con.close_file();
}

}  // namespace

void LEGREGFILE(Stato& s, Console& con, int mode, const std::string& NOMEFILE) {
    if (mode == 1) {
        load(s, con, NOMEFILE);
    } else if (mode == 2) {
        store(s, con, NOMEFILE);
    }
}

void CONTROF(Stato& s, Console& con, int mode) {
    if (mode == 1) {
        con.open_input(kSavedFlagFile.name);
        s.CONTRO = con.input_int();
        con.close_file();
    } else if (mode == 2) {
        con.open_output(kSavedFlagFile.name);
        con.write_record({s.CONTRO});
        con.close_file();
    }
}

void BLOCCA(Stato& s, Console& con) {
    con.tone(1000, ticks(1));
    s.CONTRO = 0;
    CONTROF(s, con, 2);
    con.color_fg(8);
    con.locate(15, 48);
    con.print_line("<P>=P. Salvata");
}

}  // namespace tp
