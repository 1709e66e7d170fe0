/*
 * Packs mouse gestures into key-code bytes, cuts a run of bytes back into keys, and holds the keys
 * waiting to be read. mouse_code writes the layout that split_keys reads, so the two must change
 * together. add and add_while_busy both cut their input with split_keys and append to one deque,
 * differing in the bound they check. pop and pop_char take from its front and need a queue that is
 * not empty.
 */
#include "console/keyqueue.h"

#include <algorithm>

#include "console/keys.h"

namespace tp {

namespace {

// After character 0 and the mouse scan code: flags, row, column, the number of
// drag cells, then row and column of each. A row or column is two bytes, low first.
constexpr size_t kCount = 7;               // where the number of drag cells stands
constexpr size_t kMouseHead = kCount + 1;  // the bytes before the drag cells
constexpr int kMostPlace = 0xFFFF;         // a terminal's size is 16 bits

void put_place(std::string& out, int v) {
    // The clamp keeps the value within two bytes and turns a negative place into 0. 300 goes out
    // as 0x2C, 0x01.
    v = std::clamp(v, 0, kMostPlace);
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

int at(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

int place_at(std::string_view s, size_t i) { return at(s, i) | (at(s, i + 1) << 8); }

}  // namespace

std::string mouse_code(const MouseEvent& e) {
    std::string out = key::mouse;
    out += static_cast<char>((e.right ? 1 : 0) | (e.twice ? 2 : 0) | (e.wandered ? 4 : 0));
    put_place(out, e.row);
    put_place(out, e.col);
    size_t n = std::min(e.path.size(), kMaxDragCells);
    out += static_cast<char>(n);
    for (size_t i = 0; i < n; ++i) {
        put_place(out, e.path[i].first);
        put_place(out, e.path[i].second);
    }
    return out;
}

std::vector<QueuedKey> split_keys(std::string_view codes) {
    std::vector<QueuedKey> out;
    size_t i = 0;
    while (i < codes.size()) {
        QueuedKey k;
        // A character 0 with nothing after it has no scan code, so it becomes a key of one
        // character.
        if (codes[i] != '\0' || i + 1 >= codes.size()) {
            k.code = std::string(1, codes[i]);
            ++i;
        } else if (static_cast<unsigned char>(codes[i + 1]) != key::kMouseScan) {
            k.code = std::string(codes.substr(i, 2));
            i += 2;
        } else {
            k.code = key::mouse;
            k.is_mouse = true;
            size_t n = i + kCount < codes.size() ? static_cast<size_t>(at(codes, i + kCount)) : 0;
            // With 2 drag cells the event takes 8 + 4 * 2 = 16 bytes. When fewer are left, or the
            // count byte itself is missing, the rest of the input is dropped and the key keeps row
            // and column 0.
            if (i + kMouseHead + 4 * n > codes.size() || n > kMaxDragCells) {
                i = codes.size();  // cut short: a click nowhere
            } else {
                int flags = at(codes, i + 2);
                k.mouse.right = flags & 1;
                k.mouse.twice = flags & 2;
                k.mouse.wandered = flags & 4;
                k.mouse.row = place_at(codes, i + 3);
                k.mouse.col = place_at(codes, i + 5);
                for (size_t j = 0; j < n; ++j) {
                    const size_t cell = i + kMouseHead + 4 * j;
                    k.mouse.path.emplace_back(place_at(codes, cell), place_at(codes, cell + 2));
                }
                i += kMouseHead + 4 * n;
            }
        }
        out.push_back(std::move(k));
    }
    return out;
}

bool KeyQueue::add(std::string_view codes) {
    bool all = true;
    // push stands before && so that it runs for every key; the other way round, one lost key would
    // skip the rest.
    for (QueuedKey& k : split_keys(codes)) all = push(std::move(k)) && all;
    return all;
}

bool KeyQueue::add_while_busy(std::string_view codes) {
    bool all = true;
    for (QueuedKey& k : split_keys(codes)) all = push_while_busy(std::move(k)) && all;
    return all;
}

bool KeyQueue::push(QueuedKey k) {
    if (keys_.size() >= kMostWaiting) {
        ++lost_;
        return false;
    }
    keys_.push_back(std::move(k));
    return true;
}

bool KeyQueue::push_while_busy(QueuedKey k) {
    if (keys_.size() >= kCapacity) {
        ++lost_;
        return false;
    }
    keys_.push_back(std::move(k));
    return true;
}

QueuedKey KeyQueue::pop() {
    QueuedKey k = std::move(keys_.front());
    keys_.pop_front();
    return k;
}

char KeyQueue::pop_char(QueuedKey* whole) {
    QueuedKey& k = keys_.front();
    // Copied before the code is cut. An up arrow gives character 0 and leaves "H" at the front,
    // which the next call returns before removing the key.
    if (whole) *whole = k;
    char c = k.code[0];
    if (k.code.size() > 1) {
        k.code.erase(0, 1);
    } else {
        keys_.pop_front();
    }
    return c;
}

}  // namespace tp
