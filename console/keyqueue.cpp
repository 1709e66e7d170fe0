#include "console/keyqueue.h"

#include <algorithm>

#include "console/keys.h"

namespace tp {

namespace {

// After character 0 and the mouse scan code: flags, row, column, the number of
// drag cells, then row and column of each.
constexpr size_t kMouseHead = 5;

char byte_of(int v) { return static_cast<char>(std::clamp(v, 0, 255)); }

int at(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

}  // namespace

std::string mouse_code(const MouseEvent& e) {
    std::string out = key::mouse;
    out += static_cast<char>((e.right ? 1 : 0) | (e.twice ? 2 : 0) | (e.wandered ? 4 : 0));
    out += byte_of(e.row);
    out += byte_of(e.col);
    size_t n = std::min(e.path.size(), kMaxDragCells);
    out += static_cast<char>(n);
    for (size_t i = 0; i < n; ++i) {
        out += byte_of(e.path[i].first);
        out += byte_of(e.path[i].second);
    }
    return out;
}

std::vector<QueuedKey> split_keys(std::string_view codes) {
    std::vector<QueuedKey> out;
    size_t i = 0;
    while (i < codes.size()) {
        QueuedKey k;
        if (codes[i] != '\0' || i + 1 >= codes.size()) {
            k.code = std::string(1, codes[i]);
            ++i;
        } else if (static_cast<unsigned char>(codes[i + 1]) != key::kMouseScan) {
            k.code = std::string(codes.substr(i, 2));
            i += 2;
        } else {
            k.code = key::mouse;
            k.is_mouse = true;
            size_t n = i + kMouseHead < codes.size() ? static_cast<size_t>(at(codes, i + 5)) : 0;
            if (i + kMouseHead + 1 + 2 * n > codes.size() || n > kMaxDragCells) {
                i = codes.size();  // cut short: a click nowhere
            } else {
                int flags = at(codes, i + 2);
                k.mouse.right = flags & 1;
                k.mouse.twice = flags & 2;
                k.mouse.wandered = flags & 4;
                k.mouse.row = at(codes, i + 3);
                k.mouse.col = at(codes, i + 4);
                for (size_t j = 0; j < n; ++j) {
                    k.mouse.path.emplace_back(at(codes, i + 6 + 2 * j), at(codes, i + 7 + 2 * j));
                }
                i += kMouseHead + 1 + 2 * n;
            }
        }
        out.push_back(std::move(k));
    }
    return out;
}

bool KeyQueue::add(std::string_view codes) {
    bool all = true;
    for (QueuedKey& k : split_keys(codes)) all = push(std::move(k)) && all;
    return all;
}

bool KeyQueue::push(QueuedKey k) {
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
