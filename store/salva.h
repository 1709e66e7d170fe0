#pragma once
#include <string>

#include "state/stato.h"

namespace tp {

class Console;

// Saved game: mode 1 loads NOMEFILE, mode 2 stores it; other modes do nothing.
void LEGREGFILE(Stato& s, Console& con, int mode, const std::string& NOMEFILE);
// Saved-game flag contr.dt: mode 1 reads CONTRO, mode 2 writes it.
void CONTROF(Stato& s, Console& con, int mode);
// Withdraws the saved game from the title screen.
void BLOCCA(Stato& s, Console& con);

}  // namespace tp
