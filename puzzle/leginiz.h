#pragma once
#include "state/stato.h"

namespace tp {

// Clears the grid and the found flags before a new puzzle.
void LEGINIZ(Stato& s);

}  // namespace tp
