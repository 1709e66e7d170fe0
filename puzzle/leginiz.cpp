/*
 * Puts rows 1 to 19, columns 1 to 17 and flags 1 to 18 back to empty or zero; index 0 is left
 * alone.
 */
#include "puzzle/leginiz.h"

namespace tp {

void LEGINIZ(Stato& s) {
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) {
            s.RI[r][c] = "";
            s.LL[r][c] = 0;
            s.CUL[r][c] = 0;
        }
    }
    for (int k = 1; k <= 18; ++k) s.UNC[k] = 0;
}

}  // namespace tp
