#pragma once
// The pieces of one game after the settings screen: play screen, play loop, word
// checking, game clock and scrolling tracks. Shared by the play/ files and their tests.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/micros.h"
#include "state/stato.h"

namespace tp {

class Console;
struct MouseEvent;

// The tracks move one step every kStepPasses passes of the play loop: ten steps a second.
constexpr int kStepPasses = 48;
constexpr int kPassesPerSecond = 10 * kStepPasses;
// A pass that ends more than this after it was due was held (a tone, a question):
// the passes start again from its end. Half a pass, rounded down.
constexpr Micros kHalfPass = 1_s / (std::int64_t{2} * kPassesPerSecond);

// The message box on the play screen, row 5 from column 61, right of the time.
constexpr int kMessageRow = 5;
constexpr int kMessageCol = 61;
constexpr int kMessageWidth = 18;

// The scrolling tracks: the caption track runs along row 7 from column kCaptionCol + 1,
// the title track along row 1 up to column kTitleEnd. A track's position counts the
// steps of one crossing and starts again at kTrackSteps.
constexpr int kTrackSteps = 36;
constexpr int kCaptionRow = 7;
constexpr int kCaptionCol = 41;
constexpr int kCaptionLength = 17;  // characters of the caption text ELE
constexpr int kTitleRow = 1;
constexpr int kTitleEnd = 37;

// One scrolling track: its text slides in at the left end tail first, travels right one
// column a step, and slides out at the right end.
struct Pista {
    int JJ = 0;         // position: 1 while sliding in, then one more a step
    int LJ = 0;         // revealed length: characters shown while sliding in
    int LO = 0;         // kept length: characters shown while sliding out
    std::string pezzo;  // the piece of the text written this pass
};

// Row and column step of each direction code of the move table (1-8; 0 no move yet).
constexpr int kStepRow[9] = {0, 0, 0, -1, 1, -1, 1, 1, -1};
constexpr int kStepCol[9] = {0, 1, -1, 0, 0, 1, 1, -1, -1};

// The counters of one run of GIOCO.
struct Partita {
    Partita(Stato& st, Console& c) : s(st), con(c) {}
    Stato& s;
    Console& con;

    std::string SOML = "* TRAMAPAROLE 4.1 *";  // title track text
    std::string ELE;                           // caption track text
    std::string PRIMO, PRITEM;                 // name and time of the best record
    int16_t colore = 0;                        // grid letter colour derived from CC

    // Cursor: grid row and column, direction of the last move.
    int NB = 1, NA = 1, PJ = 0;
    int CLOBA = 0;  // 1 from the top-ten key to the end of the pass after the rebuild

    // Selection and confirmation.
    std::string SOM;    // letters selected, in the order selected
    int TY = 0;         // letters selected
    int CO1 = 0;        // column of the first cell of the selection
    int CO2 = 0;        // row of the first cell of the selection
    std::string COSOM;  // kept text, read by the quiet confirmation
    int LUNG = 0;       // check length: the selection's length, 20 when the grid test fails
    int CONTA = 0;      // match count of the word test
    int SA = 0;         // index of the word tested, then of the word credited

    // Game clock: time left counted on the monotonic clock, pause taken out.
    Micros inizio;     // monotonic time when the clock started
    Micros pausa;      // time spent paused
    Micros fase;       // part of the time-of-day second gone at the start
    int min0 = 0;      // minutes left when the clock started
    Micros t_passo;    // monotonic time at the clock step of this pass
    std::string TEMP;  // time text as shown

    // Scrolling tracks.
    int TL = 0;     // passes since the last step, 0 to kStepPasses - 1
    Pista caption;  // ELE on row 7: JJ, LJ, LO and the piece ELR
    Pista title;    // SOML on row 1: JJ1, LJ1, LO1 and the piece EL2

    // Pacing of the loop (its passes are counted by a Pace).
    bool subito = true;         // the next pass changes the screen: run it one pass later
    bool ultimo_passo = false;  // the last scroll tick was a step
    int avvisi = 0;             // the warnings of the time said: the last minute, then ten seconds
};

// Play screen.
void read_best_record(Partita& g);
void build_play_screen(Partita& g);
void VISGRIGLIA(Stato& s, Console& con, int16_t CC, int16_t FR);
void VISUPAR(Stato& s, Console& con, int16_t FO, int SA);
void start_sequence(Partita& g);
// Text centred in the message box, in the colours set.
void show_message(Console& con, const std::string& text);

// Word entry and checking.
void CONFERMA(Partita& g);
// The confirmation step; false when it completed the list and the game is over.
bool LILA(Partita& g);
void CONTQUAOCIN(Partita& g);
void CONTGRIGLIA(Partita& g);
void CONFRONTA(Partita& g);
int CONTROMEM(Partita& g);
void VISPARFLASH(Stato& s, Console& con, int16_t FO, int SA);
// The five readings of the cells marked 1: along rows, rows reversed, columns
// downwards, columns upwards, columns upwards reversed.
void grid_readings(const Stato& s, std::string out[5]);

// Game clock and end of game.
void start_clock(Partita& g);
int elapsed_seconds(const Partita& g, Micros t);
// Brings MIN, TEMP and TEM up to the time t; false when the time is up.
bool clock_step(Partita& g, Micros t);
void show_time(Partita& g);
bool scroll_tick(Partita& g);  // true when a step is due in this pass
void scroll_draw(Partita& g, bool due);
void time_out(Partita& g);
void completion(Partita& g);

// The mouse: a click or a drag on the grid, the right button.
// The cells after the first that a drag selects: its straight line, or none.
std::vector<std::pair<int, int>> drag_cells(const MouseEvent& e);
// False when the confirmation it made completed the list.
bool mouse_play(Partita& g, const MouseEvent& e);

// Play loop.
void pause_game(Partita& g);
// While the window is too small to show the game, play and clock stand still.
void hold_while_hidden(Partita& g);
// One pass with the key polled; false when GIOCO returns.
bool play_pass(Partita& g, std::string key);
void play_loop(Partita& g);
// Everything after the settings screen: build, start sequence, loop.
void play_game(Partita& g);

}  // namespace tp
