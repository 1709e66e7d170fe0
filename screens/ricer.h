#pragma once
#include "state/stato.h"

namespace tp {

class Console;

// Search-type screen; sets TIPO2 and writes ricer.tip; Esc ends the program.
void RICER(Stato& s, Console& con);
// The search-type labels, the chosen one highlighted.
void SELETIPO(Console& con, int TIPO2);

}  // namespace tp
