// Selecting letters in the grid and checking a confirmed selection.
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/text.h"
#include "play/partita.h"
#include "state/search_types.h"

namespace tp {

namespace {

// Collects a selection letter by letter and decides whether it spells a word of the list. CONFERMA
// marks cells 1 and appends their letters to SOM; LILA then runs CONTQUAOCIN, CONTGRIGLIA and
// CONFRONTA in that order. These pass their verdict on through shared fields: a failed test
// changes SOM or LUNG so that the later ones fail too, and success shows as CONTA equal to LUNG. A
// credited selection has its marks raised to 2, a refused one has them put back to 0.
void repaint_refused(Partita& g) {
    Stato& s = g.s;
    Console& con = g.con;
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) {
            if (s.CUL[r][c] == 2) {
                con.color(s.FR, g.colore);
            } else {
                con.color(g.colore, s.FR);
            }
            // Clears open marks only: a 2 belongs to a word credited earlier and must survive the
            // refusal.
            if (s.CUL[r][c] == 1) s.CUL[r][c] = 0;
            con.locate(r + 2, 2 * c + 1);
            con.print(s.RI[r][c]);
        }
    }
}

// Every position of the selection holds a character that occurs in the word.
int letters_in(const std::string& sel, int n, const std::string& word) {
    int count = 0;
    for (int p = 1; p <= n && p <= len(sel); ++p) {
        if (word.find(sel[p - 1]) != std::string::npos) ++count;
    }
    return count;
}

}  // namespace

void CONFERMA(Partita& g) {
    Stato& s = g.s;
    Console& con = g.con;
    if (g.TY == 0) {
        g.CO1 = g.NA;
        g.CO2 = g.NB;
    }
    int dr = std::abs(g.NB - g.CO2);
    int dc = std::abs(g.NA - g.CO1);
    // Cells are compared with the first cell, not with the previous one: from (2, 2), cell (4, 3)
    // gives dr 2 and dc 1 and is refused, while (2, 3) followed by (3, 2) passes. Such a bent
    // selection is left for the grid readings to refuse.
    bool in_line = (dr == 0 && dc <= 11) || (dc == 0 && dr <= 11) || dr == dc;
    if (!in_line) {
        if (s.SOU == 0) con.tone(100, ticks(1));
        return;
    }
    if (s.CUL[g.NB][g.NA] != 0 || g.TY >= 12) return;
    g.SOM += s.RI[g.NB][g.NA];
    s.CUL[g.NB][g.NA] = 1;
    ++g.TY;
    if (s.SOU == 0) con.tone(2000, ticks(0.4));
    con.color(15, s.FR);
    con.locate(g.NB + 2, 2 * g.NA + 1);
    con.print(s.RI[g.NB][g.NA]);
    con.say("Scelta " + s.RI[g.NB][g.NA]);
    // Not kept on the grid here: the pass clamps the cursor at its end.
    g.NB += kStepRow[g.PJ];
    g.NA += kStepCol[g.PJ];
}

void CONTQUAOCIN(Partita& g) {
    for (int k = 1; k <= 18; ++k) {
        if (g.SOM == g.s.PAR2[k]) {
            g.SA = k;
            return;
        }
    }
    // ASAC becomes ASACxxxxx and LUNG goes from 4 to 9; the padding then fails letters_in for a
    // word without an x. An empty selection arrives here too and leaves with LUNG 5.
    g.SOM += "xxxxx";
    g.LUNG = len(g.SOM);
    if (g.s.SOU == 0) g.con.tone(300, ticks(1));
}

void grid_readings(const Stato& s, std::string out[5]) {
    for (int i = 0; i < 5; ++i) out[i].clear();
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) {
            if (s.CUL[r][c] == 1) out[0] += s.RI[r][c];
            // The mirrored column 18 - c reads the row from right to left, so ORSO hidden
            // leftwards, which out[0] gives as OSRO, comes out right here.
            if (s.CUL[r][18 - c] == 1) out[1] += s.RI[r][18 - c];
        }
    }
    for (int c = 1; c <= 17; ++c) {
        for (int r = 1; r <= 19; ++r) {
            if (s.CUL[r][c] == 1) out[2] += s.RI[r][c];
            if (s.CUL[20 - r][c] == 1) out[3] += s.RI[20 - r][c];
        }
    }
    out[4] = std::string(out[3].rbegin(), out[3].rend());
}

void CONTGRIGLIA(Partita& g) {
    std::string readings[5];
    grid_readings(g.s, readings);
    for (int k = 1; k <= 18; ++k) {
        for (const std::string& reading : readings) {
            if (g.s.PAR2[k] == reading) return;
        }
    }
    // CONFRONTA then looks for words of 20 characters, and a selection of at most 12 letters
    // cannot bring the count of letters_in to 20.
    g.LUNG = 20;
}

int CONTROMEM(Partita& g) {
    Stato& s = g.s;
    int n = len(g.SOM);
    for (int i = 1; i <= s.NNN; ++i) {
        const std::string& found = s.PARMEM[i];
        if (len(found) != n) continue;
        for (int p = 1; p <= n; ++p) {
            // The count restarts for each letter of SOM, so it reaches n only if the found text is
            // that one character repeated: ZZCZ against ZZZZ counts 4 at its first Z.
            int count = 0;
            for (int q = 1; q <= n; ++q) {
                if (found[q - 1] == g.SOM[p - 1]) ++count;
            }
            if (count == n) {
                if (s.SOU == 0) g.con.tone(1000, ticks(1));
                return 1;
            }
        }
    }
    return 0;
}

// Credits exactly the word that the marked cells spell along the grid, among the
// words not found yet; a short word must also have been selected in its order.
void CONFRONTA(Partita& g) {
    Stato& s = g.s;
    Console& con = g.con;
    g.CONTA = 0;
    for (int i = 1; i <= s.NNN; ++i) {
        if (s.PARMEM[i] == g.SOM) {
            g.SOM += "xxxxxx";
            con.tone(60, ticks(1));  // sounds with the sound off too
            return;
        }
    }
    std::string readings[5];
    grid_readings(s, readings);
    int credited = 0;
    for (int k = 1; k <= 18 && credited == 0; ++k) {
        const std::string& word = s.PAR2[k];
        if (s.UNC[k] != 0 || len(word) != g.LUNG) continue;
        // Short words need their exact order; from 7 letters up the selection may start at either
        // end, since the readings come from the grid, not from SOM.
        if (g.LUNG < 7 && word != g.SOM) continue;
        if (letters_in(g.SOM, g.LUNG, word) != g.LUNG) continue;
        // letters_in alone is too loose: the letters of MANCINO all occur in CAMMINO, so the grid
        // reading decides which of them is credited.
        for (const std::string& reading : readings) {
            if (reading == word) credited = k;
        }
    }
    if (credited == 0) {
        if (CONTROMEM(g) == 1) {
            g.SOM += "xxxxxx";
            con.tone(60, ticks(1));
        }
        return;
    }
    // Each of the 18 words is credited once, so the list of found texts never fills
    // up; the bound keeps it so whatever state play starts from.
    if (s.NNN < 18) s.PARMEM[++s.NNN] = s.PAR2[credited];
    g.SA = credited;
    g.CONTA = g.LUNG;
}

bool LILA(Partita& g) {
    Stato& s = g.s;
    Console& con = g.con;
    bool quiet = g.CLOBA != 0;
    if (quiet && s.PANU > 0) g.SOM = g.COSOM;
    g.LUNG = len(g.SOM);
    g.COSOM = g.SOM;
    if (g.LUNG < 7) CONTQUAOCIN(g);
    CONTGRIGLIA(g);
    CONFRONTA(g);
    // Without the second test an empty check, 0 equal to 0, would pass as a match.
    if (g.CONTA == g.LUNG && g.LUNG > 0) {
        VISPARFLASH(s, con, s.FO, g.SA);
        if (s.SOU != 0) con.play("P1P30");
        if (s.SOU == 0 && !quiet) {
            if (!is_numbers(s.TIPO2)) {
                for (int f = 100; f <= 4900; f += 400) con.tone(f, ticks(0.8));
            } else {
                for (int i = 0; i < 12; ++i)
                    con.tone(900 + static_cast<int>(con.rnd() * 800), ticks(0.8));
            }
            con.play("P1P30");
        }
        if (!quiet) {
            // Every entry with this text is crossed off, so each of them counts.
            for (int k = 1; k <= 18; ++k) {
                // Has to run before VISUPAR, which sets UNC for these same entries and would leave
                // none to count.
                if (s.UNC[k] == 0 && s.PAR2[k] == s.PAR2[g.SA]) ++s.PANU;
            }
        }
        VISGRIGLIA(s, con, g.colore, s.FR);
        VISUPAR(s, con, s.FO, g.SA);
        if (!quiet) {
            const int rest = 18 - s.PANU;
            con.say("Trovata: " + s.PAR2[g.SA] +
                    (rest <= 0   ? std::string()
                     : rest == 1 ? ". Ne manca una."
                                 : ". Ne mancano " + std::to_string(rest) + "."));
        }
        if (s.PANU >= 18) {
            completion(g);
            return false;
        }
    } else {
        if (s.SOU == 0 && !quiet) con.tone(40, ticks(1));
        if (!quiet) g.COSOM = s.PAR2[1];
        repaint_refused(g);
        if (!quiet) con.say("Parola rifiutata");
    }
    g.CONTA = 0;
    g.TY = 0;
    g.SOM.clear();
    return true;
}

}  // namespace tp
