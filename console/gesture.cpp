/*
 * Gathers a press, its moves and its release into one event, which end() turns into a key code
 * whether the release came or was lost. The click fields outlive the gesture, so the next click
 * can be judged against them.
 */
#include "console/gesture.h"

namespace tp {

std::string Gesture::press(bool right, int row, int col, Micros now) {
    // Comes before the reset below, since end() still reads the old event_.
    std::string lost = pressed_ ? end(now) : "";
    pressed_ = true;
    event_ = MouseEvent{};
    event_.right = right;
    event_.row = row;
    event_.col = col;
    last_row_ = row;
    last_col_ = col;
    return lost;
}

void Gesture::move(int row, int col) {
    if (!pressed_ || (row == last_row_ && col == last_col_)) return;
    last_row_ = row;
    last_col_ = col;
    if (event_.path.size() < kMaxDragCells) {
        event_.path.emplace_back(row, col);
    } else {
        event_.wandered = true;
    }
}

std::string Gesture::release(int row, int col, Micros now) {
    if (!pressed_) return "";
    move(row, col);
    return end(now);
}

std::string Gesture::end(Micros now) {
    pressed_ = false;
    MouseEvent e = event_;
    // Dragging from 3,3 to 3,4 and back leaves two path cells, so it is no click.
    if (e.path.empty() && !e.wandered) {
        const bool same = click_row_ == e.row && click_col_ == e.col && click_right_ == e.right;
        e.twice = same && clicked_ && now - last_click_ <= kDoubleClick;
        clicked_ = !e.twice;  // a third click starts afresh
        last_click_ = now;
        click_row_ = e.row;
        click_col_ = e.col;
        click_right_ = e.right;
    }
    return mouse_code(e);
}

}  // namespace tp
