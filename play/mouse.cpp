// The mouse in play: a click selects the cell under it as Enter would, a straight
// drag selects its cells in order, the right button confirms as Space does.
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/keyqueue.h"
#include "play/partita.h"

namespace tp {

namespace {

// A drag may stray this far (in cells) from the line it follows.
constexpr double kStray = 0.75;

// The grid cell at a screen place; false for the gaps between letters and any
// other place.
bool grid_cell(int row, int col, int& r, int& c) {
    if (row < 3 || row > 21 || col < 3 || col > 35 || col % 2 == 0) return false;
    r = row - 2;
    c = (col - 1) / 2;
    return true;
}

// Selects cell (r, c) as Enter would there; the cursor stays on it.
void select_at(Partita& g, int r, int c) {
    g.NB = r;
    g.NA = c;
    int pj = g.PJ;
    g.PJ = 0;  // no step on after the letter
    CONFERMA(g);
    g.PJ = pj;
}

}  // namespace

std::vector<std::pair<int, int>> drag_cells(const MouseEvent& e) {
    std::vector<std::pair<int, int>> cells;
    int r0 = 0, c0 = 0;
    if (e.right || e.wandered || !grid_cell(e.row, e.col, r0, c0)) return cells;
    // Released on a gap or off the grid: the drag ends on the last letter it passed.
    int r1 = r0, c1 = c0;
    for (const auto& [row, col] : e.path) {
        int r = 0, c = 0;
        if (grid_cell(row, col, r, c)) {
            r1 = r;
            c1 = c;
        }
    }
    int dr = r1 - r0, dc = c1 - c0;
    if ((dr == 0 && dc == 0) || (dr != 0 && dc != 0 && std::abs(dr) != std::abs(dc))) {
        return cells;
    }
    // Every place passed, gaps included, keeps close to the line.
    double norm = std::hypot(dr, dc);
    for (const auto& [row, col] : e.path) {
        double y = row - 2 - r0, x = (col - 1) / 2.0 - c0;
        if (std::abs(x * dr - y * dc) / norm > kStray) return cells;
    }
    int n = std::max(std::abs(dr), std::abs(dc));
    int sr = (dr > 0) - (dr < 0), sc = (dc > 0) - (dc < 0);
    for (int k = 1; k <= n; ++k) cells.emplace_back(r0 + k * sr, c0 + k * sc);
    return cells;
}

bool mouse_play(Partita& g, const MouseEvent& e) {
    if (e.right) return LILA(g);
    int r = 0, c = 0;
    if (!grid_cell(e.row, e.col, r, c)) return true;
    select_at(g, r, c);
    for (const auto& [rr, cc] : drag_cells(e)) select_at(g, rr, cc);
    return true;
}

}  // namespace tp
