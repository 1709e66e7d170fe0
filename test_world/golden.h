#pragma once
// Whole screens as text, for golden tests. One line per row, the cells as UTF-8,
// a run of cells in colours other than light grey on black as {a:text}, then a
// legend (letter, foreground, background, blink) and the cursor. `{`, `}` and `\`
// in the text are written \{ \} \\. A blank's foreground is not shown, so it is not
// compared either: only its background can be seen.

#include <string>

#include "console/screen.h"

namespace tp {

// The screen in golden form.
std::string golden_text(const Screen& screen);

// The differences between the screen and a golden, one line per differing cell (at
// most `limit`) and the cursor; "" when they match. A golden that does not parse
// gives the reason.
std::string golden_diff(const Screen& screen, const std::string& golden, int limit = 40);

// Golden files: read ("" when missing) and written whole.
std::string read_golden(const std::string& path);
bool write_golden(const std::string& path, const std::string& text);

}  // namespace tp
