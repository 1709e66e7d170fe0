#pragma once
#include "game/stato.h"

namespace tp {

class Console;

// Clears the grid and the found flags before a new puzzle.
void LEGINIZ(Stato& s);

// The program: intro once, then the cycle until the player leaves.
[[noreturn]] void main_loop(Stato& s, Console& con);

}  // namespace tp
