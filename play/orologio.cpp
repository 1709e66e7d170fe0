// The game clock, the two scrolling tracks and the two ends of a game.
#include <cmath>
#include <string>

#include "console/console.h"
#include "console/prompt.h"
#include "console/text.h"
#include "play/partita.h"

namespace tp {

namespace {

std::string two_digits(int n) {
    std::string d = right(num_text(n), len(num_text(n)) - 1);
    return n < 10 ? "0" + d : d;
}

}  // namespace

void start_clock(Partita& g) {
    Console& con = g.con;
    g.inizio = con.now();
    g.pausa = Micros();
    // The seconds change in step with those of the time of day, not with its ticks:
    // a tick can fall just before the second the start sequence reads.
    g.fase = con.day_time() % 1_s;
    g.min0 = g.s.MIN;
}

int elapsed_seconds(const Partita& g, Micros t) {
    Micros e = g.fase + (t - g.inizio - g.pausa);
    std::int64_t whole = e / 1_s;
    if (e % 1_s < Micros()) --whole;  // rounded down before the start too
    return static_cast<int>(whole);
}

bool clock_step(Partita& g, Micros t) {
    Stato& s = g.s;
    int e = elapsed_seconds(g, t);
    if (e < 1) e = 1;  // the start sequence always takes longer than a second
    // Time left in seconds; a minute counts as 60 seconds of its own, so the
    // minutes start as min0 with 59 seconds or fewer and the clock shows min0:58 first.
    long left = 60L * g.min0 + 60 - e;
    if (left <= 0) {
        s.MIN = -1;
        return false;
    }
    if (left <= 60 && g.avvisi == 0) {
        g.avvisi = 1;
        g.con.say("Manca un minuto");
    }
    if (left <= 10 && g.avvisi == 1) {
        g.avvisi = 2;
        g.con.say("Mancano dieci secondi");
    }
    s.MIN = static_cast<int16_t>((left - 1) / 60);
    int sc = static_cast<int>(left - 60L * s.MIN);  // 1..60
    int ta = 0;
    int shown_sec = sc;
    if (sc == 60) {
        shown_sec = 0;
        ta = 1;
    }
    int shown_min = s.MIN + ta;
    g.TEMP = two_digits(shown_min) + ":" + two_digits(shown_sec);
    // Elapsed time as minutes*100 + seconds 1..60, the sign of the minutes dropped.
    int m = s.TPO - shown_min - 1;
    int sec = 60 - shown_sec;
    std::string mt = num_text(m);
    std::string st = num_text(sec);
    mt = right(mt, len(mt) - 1);
    st = right(st, len(st) - 1);
    if (len(st) == 1) st = "0" + st;
    s.TEM = to_int16(val(mt + st));
    return true;
}

void show_time(Partita& g) {
    Console& con = g.con;
    con.show_cursor(false);
    con.color(10, g.s.FO);
    at(con, 5, 49, g.TEMP);
}

bool scroll_tick(Partita& g) {
    if (++g.TL == kStepPasses) g.TL = 0;
    return g.TL == 0;
}

void scroll_draw(Partita& g, bool due) {
    Console& con = g.con;
    int16_t FO = g.s.FO;
    Pista& c = g.caption;
    Pista& t = g.title;
    int ls = len(g.SOML);
    if (c.JJ == kTrackSteps) c.JJ = 0;
    if (c.JJ == 0) {
        c.LO = kCaptionLength;
        c.LJ = 0;
    }
    if (t.JJ == kTrackSteps) {
        t.JJ = 0;
        con.color(15, FO);
        at(con, kTitleRow, kTitleEnd, "*");
    }
    if (t.LO == 0) t.LO = 1;
    if (t.JJ == 0) {
        t.LO = ls - 1;
        t.LJ = 0;
    }
    if (t.LJ < ls + 1) {
        t.JJ = 1;
        if (due) ++t.LJ;
        t.pezzo = right(g.SOML, t.LJ);
    }
    if (t.JJ > kTitleEnd + 1 - ls) {
        if (due) --t.LO;
        t.pezzo = left(g.SOML, t.LO);
    }
    if (c.LJ < kCaptionLength + 1) {
        c.JJ = 1;
        if (due) ++c.LJ;
        c.pezzo = right(g.ELE, c.LJ);
    }
    if (c.JJ > kTrackSteps - kCaptionLength) {
        if (due) --c.LO;
        c.pezzo = left(g.ELE, c.LO);
    }
    if (due) {
        ++c.JJ;
        ++t.JJ;
    }
    con.color(15, FO);
    at(con, kCaptionRow, c.JJ + kCaptionCol, c.pezzo);
    at(con, kTitleRow, t.JJ, t.pezzo);
    at(con, kTitleRow, kTitleEnd + 1, " ");
}

void time_out(Partita& g) {
    Stato& s = g.s;
    Console& con = g.con;
    con.color(14, s.FO);
    show_message(con, "Tempo scaduto !!");
    con.prompt(Prompt{});
    con.say("Tempo scaduto!");
    con.color(10, s.FO);
    at(con, 5, 49, "00:00");
    con.color(15, s.FO);
    at(con, 7, 42, repeat("*", 36));
    for (int f = 1000; f >= 100; f -= 100) {
        if (s.SOU == 0) {
            con.tone(f, ticks(4));
        } else {
            con.play("P10");
        }
    }
    s.PERSO = 1;
    con.color(15, s.FO);
    at(con, 7, 42, "******* Giochi ancora? (S/N) *******");
    con.say("Giochi ancora? S\x8D o no.");
    con.prompt(question_prompt("Giochi ancora?"));
    s.GI = con.wait_whole_key("sn");
    con.prompt(Prompt{});
}

void completion(Partita& g) {
    Stato& s = g.s;
    Console& con = g.con;
    s.PERSO = 0;
    con.color(15, s.FO);
    show_message(con, "Lista completata");
    con.prompt(Prompt{});
    con.say("Lista completata!");
    at(con, 7, 42, repeat("*", 36));
    int r = 80 + static_cast<int>(std::floor(con.rnd() * 150));
    for (int f = 100; f <= 3000; f += 60) {
        if (s.SOU == 0) {
            con.tone(f, ticks(1.5));
            con.tone(f + r, ticks(1));
        } else {
            con.play("P20");
        }
    }
    at(con, 7, 42, "******* Giochi Ancora? (S/N) *******");
    con.say("Giochi ancora? S\x8D o no.");
    con.prompt(question_prompt("Giochi ancora?"));
    s.GI = con.wait_whole_key("sn");
    con.prompt(Prompt{});
}

}  // namespace tp
