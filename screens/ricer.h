#pragma once
#include "state/stato.h"

namespace tp {

class Console;

// Search-type screen; sets TIPO2 and writes ricer.tip; Esc ends the program. With
// `first` a type (a puzzle code asked for it) the list starts there instead of at the
// type in ricer.tip, as after choosing it.
void RICER(Stato& s, Console& con, int first = 0);
// The search-type labels, the chosen one highlighted.
void SELETIPO(Console& con, int TIPO2);

}  // namespace tp
