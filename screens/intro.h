#pragma once
#include "state/stato.h"

namespace tp {

class Console;

// Intro screen, once per run; sets TPO from colori.col.
void INTRO(Stato& s, Console& con);

}  // namespace tp
