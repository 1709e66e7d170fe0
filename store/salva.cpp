// Placeholder until this subsystem lands; replaced by its real implementation.
#include "store/salva.h"

namespace tp {
void LEGREGFILE(Stato&, Console&, int, const std::string&) {}
void CONTROF(Stato&, Console&, int) {}
void BLOCCA(Stato&, Console&) {}
}  // namespace tp
