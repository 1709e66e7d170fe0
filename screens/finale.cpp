// Placeholder until this subsystem lands; replaced by its real implementation.
#include "screens/finale.h"

#include "console/exit.h"

namespace tp {
void ESCDOS(Stato&, Console&, int, int, int) {}
void FINALE(Stato&, Console&) { throw ProgramExit{0, ""}; }
}  // namespace tp
