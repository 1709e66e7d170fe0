#pragma once
// Whole screens as text, for golden tests. One line per row, the cells as UTF-8,
// a run of cells in colours other than light grey on black as {a:text}, then a
// legend (letter, foreground, background, blink) and the cursor. `{`, `}` and `\`
// in the text are written \{ \} \\. A blank's foreground is not shown, so it is not
// compared either: only its background can be seen. A mask beside a golden says what
// another world may show otherwise (GoldenMask).

#include <string>
#include <vector>

#include "console/screen.h"

namespace tp {

// What a golden holds, or a screen in the same terms.
struct GoldenCells {
    CellGrid cells{};
    int row = 0, col = 0;
    bool visible = false;
};

// A golden's mask, NAME.mask beside NAME.txt: the cells that a world whose clock or
// random numbers are not the test world's may show otherwise. One area a line, rows
// and columns from 1, each a number or a range:
//   time 5 42-58       the time of play: not compared
//   letters 16-21 16-24  random capitals: any stands for any other (the same inks)
// `#` starts a comment line. The Python of the browser test reads the same files.
struct GoldenMask {
    struct Area {
        int row0, row1, col0, col1;
        bool holds(int r, int c) const { return r >= row0 && r <= row1 && c >= col0 && c <= col1; }
    };
    std::vector<Area> time, letters;
};

// The screen in golden form.
std::string golden_text(const Screen& screen);

// Reads a golden; "" or the reason it does not parse.
std::string parse_golden(const std::string& golden, GoldenCells& out);
// Reads a mask ("" is no mask); "" or the reason it does not parse.
std::string parse_mask(const std::string& text, GoldenMask& out);

// The differences between the screen and a golden, one line per differing cell (at
// most `limit`) and the cursor; "" when they match. A golden that does not parse
// gives the reason. With a mask, its areas are compared by its rules.
std::string golden_diff(const Screen& screen, const std::string& golden, int limit = 40);
std::string golden_diff(const GoldenCells& got, const std::string& golden, const GoldenMask& mask,
                        int limit = 40);

// Golden files: read ("" when missing) and written whole.
std::string read_golden(const std::string& path);
bool write_golden(const std::string& path, const std::string& text);

}  // namespace tp
