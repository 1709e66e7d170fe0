#pragma once

namespace tp {

class Console;

// The two title-letter blocks, rows 16-POSI..21-POSI, spread by COLO.
void TRAMALET(Console& con, int TIPO2, int POSI, int COLO);

}  // namespace tp
