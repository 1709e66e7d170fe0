// Placeholder until this subsystem lands; replaced by its real implementation.
#include "screens/tramalet.h"

namespace tp {
void TRAMALET(Console&, int, int, int) {}
}  // namespace tp
