#pragma once
// Pointer events on the page's cells to the game's mouse events: a press, the cells
// it passes, the release. Touch comes the same way: a tap is a click, a drag a drag.

#include <string>

#include "console/keyqueue.h"
#include "console/micros.h"

namespace tp {

class Gesture {
public:
    // A second click on the same cell within this long is a double click.
    static constexpr Micros kDoubleClick = 400_ms;

    // A button goes down on cell (row, col), from 1; 0 when off the console.
    void press(bool right, int row, int col);
    // The pointer is on cell (row, col) with the button down.
    void move(int row, int col);
    // The button went up on cell (row, col) at `now`: the event's key code, or ""
    // when no press was seen.
    std::string release(int row, int col, Micros now);

private:
    bool pressed_ = false;
    MouseEvent event_;
    int last_row_ = 0, last_col_ = 0;
    bool clicked_ = false;  // a click that a second one can make a double click
    Micros last_click_;
    int click_row_ = -1, click_col_ = -1;
    bool click_right_ = false;
};

}  // namespace tp
