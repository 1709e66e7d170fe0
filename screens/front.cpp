// Placeholder until this subsystem lands; replaced by its real implementation.
#include "screens/front.h"

namespace tp {
void INTRO(Stato&, Console&) {}
void PRESENTA(Stato&, Console&) {}
void RICER(Stato& s, Console&) { s.TIPO2 = 1; }
void SELETIPO(Console&, int) {}
}  // namespace tp
