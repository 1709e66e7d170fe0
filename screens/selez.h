#pragma once
#include "state/stato.h"

namespace tp {

class Console;

// The top-ten table of NOMSELEZ: BLUC 0 enters TEM with a name, 1 only shows.
void SELEZ(Stato& s, Console& con, int TEM, int BLUC);

}  // namespace tp
