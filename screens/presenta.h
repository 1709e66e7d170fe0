#pragma once
#include "state/stato.h"

namespace tp {

class Console;

// Title screen and menu; returns when the player chose to play (SALVA 1 to resume).
void PRESENTA(Stato& s, Console& con);

}  // namespace tp
