#pragma once
#include <string>

#include "game/stato.h"

namespace tp {

class Console;

// Reads a 144-word file into PAR 1..144, 8 items a read.
void LEGPAR(Stato& s, Console& con, const std::string& LISTA);
// Reads a 72-word file into PAR 1..72, 4 items a read, converting accented capitals.
void LEGPARTEDSPA(Stato& s, Console& con, const std::string& LISTA);
// Replaces every CH1 in PARO by CH2.
void SOSTIT(std::string& PARO, const std::string& CH1, const std::string& CH2);
// Builds a new puzzle for TIPO2 into PAR2 and RI.
void CASO(Stato& s, Console& con);

}  // namespace tp
