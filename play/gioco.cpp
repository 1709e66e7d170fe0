// Placeholder until this subsystem lands; replaced by its real implementation.
#include "play/gioco.h"

namespace tp {
void GIOCO(Stato&, Console&) {}
}  // namespace tp
