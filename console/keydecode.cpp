#include "console/keydecode.h"

#include <cstdlib>

#include "console/keys.h"

namespace tp {

namespace {

constexpr size_t kMaxSequence = 16;

// Modifier parameter of xterm sequences (ESC [ 1 ; m X): 1 + shift 1, alt 2, ctrl 4.
bool has_ctrl(int modifier) { return modifier > 1 && ((modifier - 1) & 4) != 0; }

std::string arrow(char final, bool ctrl) {
    switch (final) {
        case 'A':
            return ctrl ? key::ctrl_up : key::up;
        case 'B':
            return ctrl ? key::ctrl_down : key::down;
        case 'C':
            return ctrl ? key::ctrl_right : key::right;
        case 'D':
            return ctrl ? key::ctrl_left : key::left;
        default:
            return "";
    }
}

// Splits "1;5" into numbers; missing ones are 0.
void params(std::string_view p, int& first, int& second) {
    first = 0;
    second = 0;
    size_t semi = p.find(';');
    std::string a(p.substr(0, semi));
    first = std::atoi(a.c_str());
    if (semi != std::string_view::npos) {
        std::string b(p.substr(semi + 1));
        second = std::atoi(b.c_str());
    }
}

}  // namespace

std::string decode_sequence(std::string_view seq) {
    if (seq.size() < 3 || seq[0] != '\x1b') return "";
    char intro = seq[1];
    char final = seq.back();
    std::string_view mid = seq.substr(2, seq.size() - 3);
    if (intro == 'O') {
        // SS3: application-mode arrows and F1; rxvt's Ctrl+arrows in lower case.
        int p1 = 0, p2 = 0;
        params(mid, p1, p2);
        int modifier = p2 ? p2 : p1;
        if (final >= 'A' && final <= 'D') return arrow(final, has_ctrl(modifier));
        if (final >= 'a' && final <= 'd') return arrow(static_cast<char>(final - 32), true);
        if (final == 'P') return key::f1;
        return "";
    }
    if (intro != '[') return "";
    if (!mid.empty() && mid[0] == '[') {
        // Linux console function keys: ESC [ [ A is F1.
        return mid.size() == 1 && final == 'A' ? key::f1 : "";
    }
    for (char c : mid) {
        if (!((c >= '0' && c <= '9') || c == ';')) return "";  // private or odd forms
    }
    int p1 = 0, p2 = 0;
    params(mid, p1, p2);
    if (final >= 'A' && final <= 'D') {
        // ESC [ A, ESC [ 1 ; 5 A, and the older ESC [ 5 A.
        int modifier = p2 ? p2 : (p1 > 1 ? p1 : 0);
        return arrow(final, has_ctrl(modifier));
    }
    if (final == 'P' && (p1 == 1 || p1 == 0)) return key::f1;  // ESC [ 1 ; m P
    if (final == '~' || final == '^' || final == '$' || final == '@') {
        if (p1 == 11) return key::f1;  // rxvt and old xterm F1
        if (p1 == 3) return key::del;  // Del, with or without modifiers
    }
    return "";
}

void KeyDecoder::feed(std::string_view bytes, double ms, std::string& out) {
    tick(ms, out);
    for (char c : bytes) byte(static_cast<unsigned char>(c), out);
    last_ms_ = ms;
}

void KeyDecoder::tick(double ms, std::string& out) {
    if (pending_.empty() || ms < last_ms_ + kEscDelayMs) return;
    if (pending_.size() == 1) out += key::esc;  // a lone Esc; unfinished sequences go
    pending_.clear();
}

void KeyDecoder::finish_sequence(std::string& out) {
    out += decode_sequence(pending_);
    pending_.clear();
}

void KeyDecoder::byte(unsigned char b, std::string& out) {
    if (utf8_left_ > 0) {
        if ((b & 0xC0) == 0x80) {
            --utf8_left_;
            return;
        }
        utf8_left_ = 0;  // a broken character: take the byte as it comes
    }
    if (!pending_.empty()) {
        if (pending_.size() == 1) {
            if (b == '[' || b == 'O') {
                pending_ += static_cast<char>(b);
                return;
            }
            // Esc followed by anything else: the Esc key, then that byte on its own.
            out += key::esc;
            pending_.clear();
        } else {
            bool ss3 = pending_[1] == 'O';
            bool linux_fn = pending_.size() == 3 && pending_[2] == '[' && !ss3;
            if (b == 0x1b) {
                pending_.clear();  // a broken sequence; this Esc starts afresh
            } else if (b < 0x20 || b > 0x7e) {
                pending_.clear();  // drop the broken sequence and this byte
                return;
            } else if (pending_.size() == 2 && !ss3 && b == '[') {
                pending_ += static_cast<char>(b);
                return;
            } else if (linux_fn || (b >= 0x40 && b <= 0x7e) ||
                       (ss3 && !((b >= '0' && b <= '9') || b == ';'))) {
                pending_ += static_cast<char>(b);
                finish_sequence(out);
                return;
            } else {
                pending_ += static_cast<char>(b);
                if (pending_.size() > kMaxSequence) pending_ = "\x1b[?";  // swallow to the end
                return;
            }
        }
    }
    if (b == 0x1b) {
        pending_ = "\x1b";
    } else if (b == '\r' || b == '\n') {
        out += key::enter;
    } else if (b == 0x7f || b == 0x08) {
        out += key::backspace;
    } else if (b == 0x13 || b == 0x03) {
        out += static_cast<char>(b);  // Ctrl+S for the game; Ctrl+C for the backend
    } else if (b >= 0x20 && b < 0x7f) {
        out += static_cast<char>(b);
    } else if (b >= 0xC2 && b <= 0xF4) {
        utf8_left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;  // accented letters are not keys
    }
}

}  // namespace tp
