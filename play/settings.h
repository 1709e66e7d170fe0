#pragma once
#include "state/stato.h"

namespace tp {

class Console;

// The settings screen: reads colori.col and impo.dxl into the settings and TPO,
// runs its key loop, and returns when the player presses the space bar
// (after saving, see save_settings).
void settings_screen(Stato& s, Console& con);
// Writes impo.dxl and, when IM is 1, colori.col (also the play-screen rebuild point).
void save_settings(Stato& s, Console& con);

// Draws the two sample puzzles; always 0.
int PUZZLE(Console& con, int16_t& FOND, int16_t& COR, int16_t& FON, int16_t& CAR);
// Name of a frame colour / letter colour setting at the cursor, with line end.
void COLORCR(Console& con, int16_t& CR);
void COLORCC(Console& con, int16_t& CC);
// The grid letter colour of a letter colour setting CC.
int16_t grid_letter_colour(int16_t CC);

}  // namespace tp
