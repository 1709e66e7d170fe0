#pragma once
// The mouse gesture machine of both editions: a press on a cell, the cells it passes,
// the release, made into the game's mouse event (console/keyqueue.h). The terminal's
// decoder feeds it mouse reports, the page its pointer events (a tap is a click, a
// finger's drag a drag).

#include <string>

#include "console/keyqueue.h"
#include "console/micros.h"

namespace tp {

class Gesture {
public:
    // A second click on the same cell within this long is a double click.
    static constexpr Micros kDoubleClick = 400_ms;

    // A button goes down on cell (row, col), from 1; 0 when off the console. When a
    // gesture was still under way (its release was lost: the pointer left the window,
    // a report went missing), that one ends first, on its last cell, at `now`: its key
    // code is returned, "" when none was under way.
    std::string press(bool right, int row, int col, Micros now);
    // The pointer is on cell (row, col) with the button down.
    void move(int row, int col);
    // The button went up on cell (row, col) at `now`: the event's key code, or ""
    // when no press was seen.
    std::string release(int row, int col, Micros now);
    bool pressed() const { return pressed_; }

private:
    std::string end(Micros now);

    bool pressed_ = false;
    MouseEvent event_;
    int last_row_ = 0, last_col_ = 0;
    bool clicked_ = false;  // a click that a second one can make a double click
    Micros last_click_;
    int click_row_ = -1, click_col_ = -1;
    bool click_right_ = false;
};

}  // namespace tp
