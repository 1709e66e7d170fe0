// The title screen: the instructions, the menu and the title sweeping through the
// bands above and below them until the player chooses to play.
#include "screens/presenta.h"

#include "console/console.h"
#include "console/keys.h"
#include "console/prompt.h"
#include "console/text.h"
#include "screens/finale.h"
#include "screens/pace.h"
#include "state/search_types.h"
#include "store/salva.h"

namespace tp {

namespace {

const std::string kTitle = "TRAMAPAROLE";

// A double-line frame from column c1 to c2, rows top to bottom.
void frame(Console& con, int top, int bottom, int c1, int c2) {
    // Columns strictly between the sides: 6 to 75 gives 68, columns 7 to 74, the stretch a title
    // sweep covers.
    int inner = c2 - c1 - 1;
    con.locate(top, c1);
    con.print("\xC9" + repeat("\xCD", inner) + "\xBB");
    for (int r = top + 1; r < bottom; ++r) {
        con.locate(r, c1);
        con.print("\xBA" + spaces(inner) + "\xBA");
    }
    con.locate(bottom, c1);
    con.print("\xC8" + repeat("\xCD", inner) + "\xBC");
}

// The menu of the title, as its instructions give it.
Prompt title_prompt(const Stato& s) {
    Prompt p;
    p.kind = Prompt::Kind::keys;
    p.keys = {{"Gioca (I)", "i"}};
    // The saved-game entries depend on s.CONTRO, so the prompt has to be built again when that
    // changes, as act does after BLOCCA.
    if (s.CONTRO != 0) {
        p.keys.push_back({"Partita salvata (P)", "p"});
        p.keys.push_back({"Ritira la partita salvata (R)", "r"});
    }
    p.keys.push_back({"Esci (Esc)", key::esc});
    // The bands the title sweeps through.
    for (int row : {3, 4, 5, 6, 19, 20, 21}) p.moving.push_back({row, 7, 68});
    return p;
}

std::string title_sentence(const Stato& s) {
    std::string t = "TRAMAPAROLE, istruzioni. Trova ";
    t += is_numbers(s.TIPO2) ? "i diciotto numeri" : "le diciotto parole";
    t += " nascost";
    t += is_numbers(s.TIPO2) ? "i" : "e";
    t += " nel riquadro a sinistra. Frecce: sposta il cursore; Ctrl e frecce: in diagonale; "
         "Invio: scegli la lettera; Spazio: conferma la parola; Ctrl+S: audio. I gioca, ";
    if (s.CONTRO != 0) t += "P partita salvata, ";
    t += "Esc esci.";
    return t;
}

void draw(Stato& s, Console& con) {
    con.color_fg(2);
    frame(con, 1, 23, 1, 80);
    con.color_fg(6);
    frame(con, 2, 7, 6, 75);
    frame(con, 18, 22, 6, 75);
    con.color_fg(4);
    frame(con, 8, 17, 6, 75);
    at(con, 9, 30, 14, "I S T R U Z I O N I:");
    con.color_fg(2);
    frame(con, 10, 16, 8, 73);

    // The gap in this line is filled from column 38 further down, and blanks in later texts are
    // filled by the key names, so the order of the writes matters: a full line written afterwards
    // would wipe them.
    at(con, 11, 10, 14, "Dovete riuscire a  scoprire                     che si trovano");
    at(con, 12, 10, 14, "nel riquadro  sulla  sinistra dello schermo.                  ");
    at(con, 13, 18, 14, "=Attiva - Disattiva Audio,");
    at(con, 11, 38, 14, is_numbers(s.TIPO2) ? "i  diciotto  numeri" : "le  diciotto parole");
    at(con, 13, 44, 14, "        =spostamento cursore");
    at(con, 14, 23, 14, "=spost.cursore diagonale,");
    at(con, 14, 55, 14, "=scelta carattere");
    at(con, 15, 20, 14, "=conferma parola.");
    at(con, 13, 10, 11, "<Ctrl+S>");
    at(con, 13, 44, 11, "<frecce>");
    at(con, 14, 10, 11, "<Ctrl+frecce>");
    at(con, 14, 48, 11, "<Invio>");
    at(con, 15, 10, 11, "<B.spazio>");
    at(con, 15, 38, 12, "   =Gioco                     =Dos");

    // Must come before s.CONTRO is read: the menu colours here, and the sentence and prompt that
    // PRESENTA builds after draw, depend on it.
    CONTROF(s, con, 1);
    bool saved = s.CONTRO != 0;
    at(con, 15, 51, saved ? 12 : 8, "=P. Salvata");
    at(con, 15, 38, 11, "<I>");
    at(con, 15, 48, saved ? 11 : 8, "<P>");
    at(con, 15, 63, 11, "<Esc>");
}

// A click on "<I>", "<P>" or "<Esc>" of the menu is that key.
std::string menu_click(const MouseEvent& e) {
    // Row 15 and these columns are where draw writes the key labels, so both must change together.
    // A click on the P label gives "p" even with no saved game; act accepts it only when s.CONTRO
    // is 1.
    if (e.right || !e.path.empty() || e.row != 15) return "";
    if (e.col >= 38 && e.col <= 40) return "i";
    if (e.col >= 48 && e.col <= 50) return "p";
    if (e.col >= 63 && e.col <= 67) return key::esc;
    return "";
}

// One run of the title along one or two rows. The 1-based letter index and the colour slot outlive
// a sweep, so the next round carries on from them: 68 columns hold six titles and two letters
// over.
struct Sweep {
    int rows[2];
    int nrows;
    int from, to;  // columns, in the order written
    int slots[3];  // colour slot 0, 1, 2 as indexes into the sweep colours
    int index = 0;
    int slot = 0;
};

class TitleLoop {
public:
    TitleLoop(Stato& s, Console& con) : s_(s), con_(con), pace_(con) {}

    void run() {
        int F = 0, I = 0, W = 0;
        for (;;) {
            if (++F > 400) {
                F = 0;
                --I;
            }
            // Has to precede F % I, which would otherwise divide by zero, already on the first
            // pass.
            if (I < 1) {
                I = 40;
            }
            if (++W > 1400) {
                W = 0;
                new_colours();
            }
            if (F % I != 0) {
                // No key is read here; one pressed now waits for the first step of the next round.
                pace_.idle(pace::idle_pass);
                continue;
            }
            for (int n = 0; n < 4; ++n) {
                if (sweep(sweeps_[n], n == 0)) {
                    return;
                }
            }
        }
    }

private:
    void new_colours() {
        // Draws again until the middle colour differs from both others; the first and third may
        // still match.
        do {
            for (int& c : colours_) {
                c = static_cast<int>(con_.rnd() * 15) + 1;
            }
        } while (colours_[1] == colours_[0] || colours_[1] == colours_[2]);
    }

    // True when the player chose to play.
    bool sweep(Sweep& w, bool as_typed) {
        int dir = w.to > w.from ? 1 : -1;
        for (int x = w.from;; x += dir) {
            pace_.step(pace::sweep_step);
            // From index 0, a leftward sweep wraps at once to letter 11 and slot 1, while a
            // rightward one begins at letter 1 in slot 0.
            if (dir < 0 && --w.index < 1) {
                w.index = 11;
                ++w.slot;
            } else if (dir > 0 && ++w.index > 11) {
                w.index = 1;
                ++w.slot;
            }
            std::string k = con_.inkey();
            if (k == key::mouse) {
                k = menu_click(con_.mouse());
            }
            if (!as_typed) {
                k = lcase(k);
            }
            if (act(k)) {
                return true;
            }
            if (w.slot == 3) {
                w.slot = 0;
            }
            con_.color_fg(colours_[w.slots[w.slot]]);
            for (int r = 0; r < w.nrows; ++r) {
                con_.locate(w.rows[r], x);
                con_.print(kTitle.substr(w.index - 1, 1));
            }
            if (x == w.to) {
                return false;
            }
        }
    }

    bool act(const std::string& k) {
        if (k == "i") {
            return true;
        }
        if (k == "p" && s_.CONTRO == 1) {
            s_.SALVA = 1;
            return true;
        }
        if (k == "r") {
            BLOCCA(s_, con_);
            con_.prompt(title_prompt(s_));
        } else if (k == key::esc) {
            // A yes leaves by exception; after a no, the interrupted sweep sets its own colour
            // again and still writes its letter.
            ESCDOS(s_, con_, 9, 8, 12);
        }
        return false;
    }

    Stato& s_;
    Console& con_;
    Pace pace_;
    int colours_[3] = {1, 3, 11};  // A, B, C
    // Sweeps 1 to 4 with their letter indexes K, J, L, M and slot counters.
    Sweep sweeps_[4] = {
        {{3, 21}, 2, 74, 7, {0, 1, 2}},
        {{4, 20}, 2, 7, 74, {0, 1, 2}},
        {{5, 19}, 2, 74, 7, {2, 0, 1}},
        {{6, 0}, 1, 7, 74, {2, 0, 1}},
    };
};

}  // namespace

void PRESENTA(Stato& s, Console& con) {
    con.color_bg(0);
    con.cls();
    con.randomize(con.timer());
    con.show_cursor(false);
    draw(s, con);
    con.say(title_sentence(s));
    con.prompt(title_prompt(s));
    TitleLoop(s, con).run();
}

}  // namespace tp
