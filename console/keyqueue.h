#pragma once
// The keyboard queue with its bound, and mouse events as they travel in it.
// Pure: both worlds and the decoder share it.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tp {

// One mouse gesture, told when the button goes up: a click, or a drag from the
// cell pressed through the cells it passed to the cell released on.
struct MouseEvent {
    bool right = false;                     // the right button (else the left one)
    bool twice = false;                     // a click soon after a click on the same cell
    bool wandered = false;                  // a drag too long to keep every cell of
    int row = 0, col = 0;                   // the cell pressed; 0 when off the screen
    std::vector<std::pair<int, int>> path;  // drag: each new cell (row, col), release last
    bool operator==(const MouseEvent&) const = default;
};

// At most this many cells of a drag are kept.
constexpr size_t kMaxDragCells = 64;

// The key code of a mouse event with its details, as the backends queue it. Rows and
// columns go whole (two bytes each, as far as a terminal's size goes), so a click in a
// window wider than 255 columns keeps its cell until the centring is taken off.
std::string mouse_code(const MouseEvent& e);

// One key of the queue: its code, and for a mouse event its details.
struct QueuedKey {
    std::string code;
    bool is_mouse = false;
    MouseEvent mouse;
};

// Splits key codes as the backends deliver them (extended keys and mouse events
// with their details) into keys. An unfinished mouse event at the end is a mouse
// event off the screen.
std::vector<QueuedKey> split_keys(std::string_view codes);

// The keys typed and not yet read. Keys that come while the game reads keys are all
// kept. Keys that come while the game is blocked in a tone or a tune meet the PC's
// keyboard buffer: while 15 wait, they are lost, so a held key stops soon after release.
class KeyQueue {
public:
    static constexpr size_t kCapacity = 15;
    // Beyond any read of a terminal (its buffer holds 4095 bytes): a flood that never
    // stops cannot grow the queue for ever.
    static constexpr size_t kMostWaiting = 4096;

    // Adds the keys of `codes`, come while the game reads keys; false when some were lost.
    bool add(std::string_view codes);
    bool push(QueuedKey k);
    // Adds the keys of `codes`, come while the game was busy sounding; false when some
    // were lost.
    bool add_while_busy(std::string_view codes);
    bool push_while_busy(QueuedKey k);
    bool empty() const { return keys_.empty(); }
    size_t size() const { return keys_.size(); }
    const QueuedKey& front() const { return keys_.front(); }
    QueuedKey pop();
    // The first character of the first key; the rest of that key stays first.
    char pop_char(QueuedKey* whole = nullptr);
    long lost() const { return lost_; }
    void clear() { keys_.clear(); }

private:
    std::deque<QueuedKey> keys_;
    long lost_ = 0;
};

}  // namespace tp
