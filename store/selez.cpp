// Placeholder until this subsystem lands; replaced by its real implementation.
#include "store/selez.h"

namespace tp {
void SELEZ(Stato&, Console&, int, int) {}
}  // namespace tp
