// Placeholder until this subsystem lands; replaced by its real implementation.
#include "play/settings.h"

namespace tp {
void settings_screen(Stato&, Console&) {}
void save_settings(Stato&, Console&) {}
int PUZZLE(Console&, int16_t&, int16_t&, int16_t&, int16_t&) { return 0; }
void COLORCR(Console&, int16_t&) {}
void COLORCC(Console&, int16_t&) {}
}  // namespace tp
