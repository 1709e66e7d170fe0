// One game: settings screen, play screen, the play loop and its keys.
#include "play/gioco.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "console/pace.h"
#include "console/prompt.h"
#include "console/text.h"
#include "play/partita.h"
#include "play/settings.h"
#include "screens/selez.h"
#include "state/game_files.h"
#include "state/search_types.h"
#include "store/salva.h"

namespace tp {

namespace {

struct Move {
    char key;
    int arrow;
    int colour;
};
// Indexed by direction code.
const Move kMoves[9] = {{0, 0, 0},     {'M', 26, 15},    {'K', 27, 15},
                        {'H', 24, 14}, {'P', 25, 14},    {'\x8d', 24, 12},
                        {'T', 26, 13}, {'\x91', 25, 12}, {'S', 27, 13}};

// What the cursor is on, as the player hears it.
std::string cursor_text(const Partita& g) {
    const Stato& s = g.s;
    std::string t =
        s.RI[g.NB][g.NA] + ", riga " + std::to_string(g.NB) + ", colonna " + std::to_string(g.NA);
    const int mark = s.CUL[g.NB][g.NA];
    if (mark == 1) t += ", scelta";
    if (mark > 1) t += ", trovata";
    return t;
}

// The keys of play, in the order of the title's instructions.
const std::vector<PromptKey>& play_keys() {
    static const std::vector<PromptKey> keys = {
        {"Su", key::up},
        {"Gi\x97", key::down},
        {"Sinistra", key::left},
        {"Destra", key::right},
        {"Su a sinistra", key::ctrl_left},
        {"Su a destra", key::ctrl_up},
        {"Gi\x97 a sinistra", key::ctrl_down},
        {"Gi\x97 a destra", key::ctrl_right},
        {"Invio", key::enter},
        {"Spazio", key::space},
        {"P", "p"},
        {"S", "s"},
        {"Suono", key::ctrl_s},
        {"F1", key::f1},
        {"Esc", key::esc},
    };
    return keys;
}

// Play waits for its keys with the cursor on a cell; a cell the player moved to is said.
void state_play(Partita& g, bool moved) {
    Console& con = g.con;
    const std::string on = cursor_text(g);
    if (moved) con.say(on);
    if (con.prompt().kind == Prompt::Kind::play && con.prompt().text == on) return;
    Prompt p;
    p.kind = Prompt::Kind::play;
    p.text = on;
    p.keys = play_keys();
    p.moving = {{kTitleRow, 1, kTitleEnd + 1}, {kCaptionRow, kCaptionCol + 1, kTrackSteps + 1}};
    p.touch = {3, 3, 19, 17, 2};  // the grid's letters, a gap between each two
    con.prompt(p);
}

void sound_switch(Partita& g, std::string& key) {
    Stato& s = g.s;
    Console& con = g.con;
    if (key == key::ctrl_s && s.SOU == 1) {
        con.color(14, s.FO);
        show_message(con, "Suono attivato");
        con.say("Suono attivato");
        con.tone(1000, ticks(0.6));
        con.play("P1P30");
        s.SOU = 0;
        key.clear();
        show_message(con, spaces(kMessageWidth));
    }
    if (key == key::ctrl_s && s.SOU == 0) {
        con.color(11, s.FO);
        show_message(con, "Suono disattivato");
        con.say("Suono disattivato");
        con.tone(2400, ticks(0.6));
        con.play("P1P30");
        s.SOU = 1;
        key.clear();
        show_message(con, spaces(kMessageWidth));
    }
}

void save_game(Partita& g) {
    Stato& s = g.s;
    Console& con = g.con;
    con.color(15, s.FO);
    show_message(con, "Partita Salvata!");
    con.say("Partita salvata");
    if (s.SOU == 0) con.tone(2000, ticks(0.5));
    s.CONTRO = 1;
    // The game before its flag: a save cut short never leaves a flag that points
    // to a saved game that is not there.
    LEGREGFILE(s, con, 2, kSavedGameFile.name);
    CONTROF(s, con, 2);
    con.play("P1P1");
    con.color(15, s.FO);
    show_message(con, spaces(16));
}

// The menu question; true when the player goes back to the menu.
bool menu_question(Partita& g) {
    Console& con = g.con;
    con.color(15, g.s.FO);
    show_message(con, "Vai al Men\xA3?(S/N):");
    const Prompt before = con.prompt();
    con.say("Vai al men\xA3? S\x8D o no.");
    con.prompt(question_prompt("Vai al men\xA3?"));
    if (con.wait_whole_key("sn") == "s") return true;
    show_message(con, spaces(kMessageWidth));
    con.prompt(before);
    return false;
}

void count_off(Partita& g, long passes) {
    bool after_step = g.ultimo_passo;
    for (long i = 0; i < passes; ++i) {
        bool due = scroll_tick(g);
        // A pass without a step repeated changes nothing: draw only around steps.
        if (due || after_step) scroll_draw(g, due);
        after_step = due;
    }
    g.ultimo_passo = after_step;
}

// How many passes on the next one that can change the screen is: the pass after the
// next scroll step, the first at the next second of the clock, or the very next pass.
std::int64_t passes_to_change(const Partita& g, const Pace& passes) {
    if (g.subito) return 1;
    std::int64_t step = kStepPasses - g.TL + 1;
    Micros second = g.inizio + g.pausa + (elapsed_seconds(g, passes.due(0)) + 1) * 1_s - g.fase;
    return std::clamp<std::int64_t>(passes.steps_to(second), 1, step);
}

}  // namespace

void hold_while_hidden(Partita& g) {
    Console& con = g.con;
    // A key typed before the window shrank would act on a screen the player lost.
    while (con.key_waiting()) con.inkey();
    while (con.hidden()) con.wait_until(Micros::never());  // a change of size ends it
    // The clock stands still from this pass's clock step until the game shows again.
    Micros now = con.now();
    g.pausa += now - g.t_passo;
    g.t_passo = now;
}

void pause_game(Partita& g) {
    Stato& s = g.s;
    Console& con = g.con;
    con.color(27, s.FO);
    show_message(con, "  P A U S A  ");
    con.color(15, s.FO);
    at(con, 1, 1, "*** Premi un tasto per continuare ***");
    if (s.SOU == 0) {
        for (int f = 120; f >= 60; f -= 12) con.tone(f, ticks(0.5));
    }
    int rest = 18 - s.PANU;
    bool numbers = is_numbers(s.TIPO2);
    std::string count = num_text(rest) + (numbers ? " numeri ! *" : " parole ! *");
    if (rest == 1) count = numbers ? " un numero ! *" : " una parola! *";
    at(con, 7, 42, "* Devi scoprire ancora" + count);
    if (rest < 10) at(con, 7, 77, "*");
    const Prompt before = con.prompt();
    std::string left = rest == 1 ? (numbers ? "un numero" : "una parola")
                                 : std::to_string(rest) + (numbers ? " numeri" : " parole");
    con.say("Pausa. Devi scoprire ancora " + left + ". Premi un tasto per continuare.");
    con.prompt(any_key_prompt());
    con.wait_whole_key();
    con.prompt(before);
    con.say("Fine della pausa");
    show_message(con, spaces(9));
    at(con, 1, 1, repeat("*", 37));
    at(con, 7, 42, repeat("*", 36));
    // The clock stands still from this pass's clock step to the key.
    Micros now = con.now();
    g.pausa += now - g.t_passo;
    g.t_passo = now;
}

bool play_pass(Partita& g, std::string key) {
    Stato& s = g.s;
    Console& con = g.con;
    g.ultimo_passo = false;
    bool moved = false;
    con.locate(g.NB + 2, 2 * g.NA + 1, true);
    key = ucase(key);
    sound_switch(g, key);
    char last = key.empty() ? '\0' : key.back();
    if (last == ';' && g.SOM.empty()) {
        g.CLOBA = 1;
        SELEZ(s, con, s.TEM, 1);
        save_settings(s, con);
        build_play_screen(g);
        if (!LILA(g)) return false;
    } else {
        if (key == "S") save_game(g);
        if (key == key::esc) {
            if (menu_question(g)) return false;
            key = "n";
            last = 'n';
        }
        g.t_passo = con.now();
        if (con.hidden()) hold_while_hidden(g);
        if (key == "P") pause_game(g);
        if (!clock_step(g, g.t_passo)) {
            time_out(g);
            return false;
        }
        show_time(g);
        bool due = scroll_tick(g);
        scroll_draw(g, due);
        g.ultimo_passo = due;
        for (int code = 1; code <= 8; ++code) {
            if (key.empty() || last != kMoves[code].key) continue;
            g.PJ = code;
            moved = true;
            g.NB += kStepRow[code];
            g.NA += kStepCol[code];
            con.color(kMoves[code].colour, s.FO);
            at(con, 2, 42, chr(kMoves[code].arrow));
            break;
        }
        if (key == key::enter) {
            CONFERMA(g);
        } else if (key == key::space) {
            if (!LILA(g)) return false;
        } else if (key == key::mouse) {
            if (!mouse_play(g, con.mouse())) return false;
            moved = true;
        }
    }
    g.NB = std::clamp(g.NB, 1, 19);
    g.NA = std::clamp(g.NA, 1, 17);
    int mark = s.CUL[g.NB][g.NA];
    con.color(mark == 0 ? 14 : mark == 1 ? 12 : 8, s.FO);
    at(con, 2, 77, s.RI[g.NB][g.NA]);
    g.CLOBA = 0;
    state_play(g, moved);
    return true;
}

void play_loop(Partita& g) {
    Console& con = g.con;
    Pace passes(con, 1_s, kPassesPerSecond);
    g.subito = true;
    state_play(g, false);
    for (;;) {
        con.locate(g.NB + 2, 2 * g.NA + 1, true);
        passes.wait(passes_to_change(g, passes));
        // Polled first, so the screen goes out once, after the pass.
        std::string key = con.inkey();
        // The passes that went by while nothing happened are counted, not run; a key
        // that comes before the next pass is due is answered by it at once.
        std::int64_t late = passes.late(con.now());
        if (late > 1) count_off(g, late - 1);
        passes.take(std::max<std::int64_t>(late, 1));
        if (!play_pass(g, key)) return;
        // A key is answered by its own pass; only a scroll step has a follow-up.
        g.subito = g.ultimo_passo;
        // Passes keep their steady beat unless a tune or a question held this one.
        passes.catch_up(con.now(), kHalfPass);
    }
}

void play_game(Partita& g) {
    build_play_screen(g);
    start_sequence(g);
    play_loop(g);
}

void GIOCO(Stato& s, Console& con) {
    s.PERSO = 1;
    settings_screen(s, con);
    Partita g(s, con);
    play_game(g);
}

}  // namespace tp
