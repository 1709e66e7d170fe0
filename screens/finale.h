#pragma once
#include "state/stato.h"

namespace tp {

class Console;

// Asks "Esci al DOS (S/N)?"; returns only on no.
void ESCDOS(Stato& s, Console& con, int RIGA, int COLONNA, int COLESC);
// The farewell; ends the program.
[[noreturn]] void FINALE(Stato& s, Console& con);

}  // namespace tp
