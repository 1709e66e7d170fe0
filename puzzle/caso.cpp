// Placeholder until this subsystem lands; replaced by its real implementation.
#include "puzzle/caso.h"

namespace tp {
void LEGPAR(Stato&, Console&, const std::string&) {}
void LEGPARTEDSPA(Stato&, Console&, const std::string&) {}
void SOSTIT(std::string&, const std::string&, const std::string&) {}
void CASO(Stato&, Console&) {}
}  // namespace tp
