#pragma once
#include "state/stato.h"

namespace tp {

class Console;

// One game: settings screen, play screen, play loop, end of game.
void GIOCO(Stato& s, Console& con);

}  // namespace tp
