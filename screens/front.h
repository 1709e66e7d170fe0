#pragma once
#include "game/stato.h"

namespace tp {

class Console;

// Intro screen, once per run; sets TPO from colori.col.
void INTRO(Stato& s, Console& con);
// Title screen and menu; returns when the player chose to play (SALVA 1 to resume).
void PRESENTA(Stato& s, Console& con);
// Search-type screen; sets TIPO2 and writes ricer.tip; Esc ends the program.
void RICER(Stato& s, Console& con);
// The six search-type labels, the chosen one highlighted.
void SELETIPO(Console& con, int TIPO2);

}  // namespace tp
