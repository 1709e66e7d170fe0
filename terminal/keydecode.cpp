#include "terminal/keydecode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "console/cp437.h"
#include "console/keys.h"

namespace tp {

namespace {

constexpr size_t kMaxSequence = 32;

using key::choose;
using key::Forms;
using key::function_key;
using key::kAlt, key::kCtrl, key::kMeta, key::kShift;
using key::kBackTab, key::kCentre, key::kNone;
using key::kDel, key::kEnd, key::kHome, key::kIns, key::kPageDown, key::kPageUp;
using key::kDown, key::kLeft, key::kRight, key::kUp;

// xterm's modifier parameter (1 + bits); 0 or 1 mean none.
int mods_of(int param) { return param > 1 ? param - 1 : 0; }

// Up to three numbers separated by ';'; false when something else stands there.
bool numbers(std::string_view p, int n[3]) {
    n[0] = n[1] = n[2] = 0;
    int k = 0;
    for (char c : p) {
        if (c == ';') {
            if (++k > 2) return false;
        } else if (c >= '0' && c <= '9') {
            n[k] = std::min(n[k] * 10 + (c - '0'), 100000);
        } else {
            return false;
        }
    }
    return true;
}

// Keys of the ESC [ n ~ family (vt220, the Linux console, rxvt, tmux and screen).
Forms tilde_key(int n, int& mods) {
    switch (n) {
        case 1:
        case 7:
            return kHome;
        case 2:
            return kIns;
        case 3:
            return kDel;
        case 4:
        case 8:
            return kEnd;
        case 5:
            return kPageUp;
        case 6:
            return kPageDown;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return function_key(n - 10);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return function_key(n - 11);
        case 23:
        case 24:
            return function_key(n - 12);
        default:
            break;
    }
    // F13 to F20: Shift+F3 to Shift+F10 on rxvt and the Linux console.
    static const int kShifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 8; ++i) {
        if (kShifted[i] == n) {
            mods |= kShift;
            return function_key(3 + i);
        }
    }
    return kNone;
}

// Alt with a letter or digit, where the terminal tells it from Esc and the letter.
std::string alt_char(int c) {
    static const char kRows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
    if (c >= 'A' && c <= 'Z') c += 32;
    for (int i = 0; i < static_cast<int>(sizeof kRows); ++i) {
        if (kRows[i] == c && c != 0) return key::extended(static_cast<unsigned char>(16 + i));
    }
    if (c >= '1' && c <= '9') return key::extended(static_cast<unsigned char>(120 + c - '1'));
    if (c == '0') return key::extended(129);
    return "";
}

// A character with modifiers, as xterm's modifyOtherKeys and the CSI u form send it.
std::string modified_char(int c, int mods) {
    bool ctrl = mods & kCtrl, alt = mods & (kAlt | kMeta), shift = mods & kShift;
    if (c == 9) {
        if (ctrl) return key::extended(148);
        if (alt) return key::extended(165);
        return shift ? choose(kBackTab, 0) : key::tab;
    }
    if (c == 13) return key::enter;
    if (c == 27) return key::esc;
    if (c == 8 || c == 127) return key::backspace;
    if (ctrl && (c == '@' || c == ' ')) return key::extended(3);
    if (ctrl && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= '_'))) {
        return std::string(1, static_cast<char>(c & 0x1f));
    }
    if (alt) return alt_char(c);
    if (c >= 32 && c < 127) return std::string(1, static_cast<char>(c));
    if (c >= 128)
        return std::string(1, static_cast<char>(unicode_to_cp437(static_cast<char32_t>(c))));
    return "";
}

std::string ss3_key(char final, int mods) {
    switch (final) {
        case 'A':
            return choose(kUp, mods);
        case 'B':
            return choose(kDown, mods);
        case 'C':
            return choose(kRight, mods);
        case 'D':
            return choose(kLeft, mods);
        // rxvt's Ctrl+arrows.
        case 'a':
            return choose(kUp, mods | kCtrl);
        case 'b':
            return choose(kDown, mods | kCtrl);
        case 'c':
            return choose(kRight, mods | kCtrl);
        case 'd':
            return choose(kLeft, mods | kCtrl);
        case 'H':
            return choose(kHome, mods);
        case 'F':
            return choose(kEnd, mods);
        case 'E':
            return choose(kCentre, mods);
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return choose(function_key(final - 'P' + 1), mods);
        case 'M':
            return key::enter;  // keypad Enter
        case 'X':
            return "=";
        default:
            break;
    }
    // The keypad in application mode: * + , - . / and the digits.
    if (final >= 'j' && final <= 'y') return std::string(1, static_cast<char>(final - 'j' + '*'));
    return "";
}

std::string csi_letter_key(char final, int mods) {
    switch (final) {
        case 'A':
        case 'B':
        case 'C':
        case 'D':
        case 'H':
        case 'F':
        case 'E':
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return ss3_key(final, mods);
        case 'G':
            return choose(kCentre, mods);
        case 'Z':
            return choose(kBackTab, mods);
        // rxvt's Shift+arrows.
        case 'a':
            return choose(kUp, mods | kShift);
        case 'b':
            return choose(kDown, mods | kShift);
        case 'c':
            return choose(kRight, mods | kShift);
        case 'd':
            return choose(kLeft, mods | kShift);
        default:
            return "";
    }
}

char32_t utf8_value(const std::string& s) {
    auto b0 = static_cast<unsigned char>(s[0]);
    char32_t cp = b0 >= 0xF0 ? b0 & 0x07 : b0 >= 0xE0 ? b0 & 0x0F : b0 & 0x1F;
    for (size_t i = 1; i < s.size(); ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return cp;
}

// A byte that is not UTF-8, read as ISO 8859-1; its C1 controls are no keys.
void latin1(unsigned char b, std::string& out) {
    if (b >= 0xA0) out += static_cast<char>(unicode_to_cp437(b));
}

}  // namespace

Micros esc_delay_from(const char* value) {
    if (!value || !*value) return KeyDecoder::kDefaultEscDelay;
    char* end = nullptr;
    long ms = std::strtol(value, &end, 10);
    if (end == value || *end != '\0' || ms < 0) return KeyDecoder::kDefaultEscDelay;
    return std::clamp(ms, 1L, 10000L) * 1_ms;
}

std::string decode_sequence(std::string_view seq, bool alt) {
    if (seq.size() < 3 || seq[0] != '\x1b') return "";
    char intro = seq[1];
    char final = seq.back();
    std::string_view mid = seq.substr(2, seq.size() - 3);
    int extra = alt ? kAlt : 0;
    int n[3];
    if (intro == 'O') {
        if (!numbers(mid, n)) return "";
        return ss3_key(final, mods_of(n[1] ? n[1] : n[0]) | extra);
    }
    if (intro != '[') return "";
    if (!mid.empty() && mid[0] == '[') {
        // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
        if (mid.size() != 1 || final < 'A' || final > 'E') return "";
        return choose(function_key(final - 'A' + 1), extra);
    }
    if (!numbers(mid, n)) return "";  // private and other odd forms
    if (final == '~' || final == '^' || final == '$' || final == '@') {
        if (n[0] == 27 && final == '~') return modified_char(n[2], mods_of(n[1]));
        int mods = mods_of(n[1]) | extra;
        // rxvt tells the modifiers by the last byte.
        if (final == '^' || final == '@') mods |= kCtrl;
        if (final == '$' || final == '@') mods |= kShift;
        Forms f = tilde_key(n[0], mods);
        return choose(f, mods);
    }
    if (final == 'u') return modified_char(n[0], mods_of(n[1]) | extra);
    // ESC [ A, ESC [ 1 ; 5 A, and the older ESC [ 5 A; the function keys only with
    // a first number of 1 (anything else is a report, no key).
    if (n[2] != 0) return "";
    int mods = mods_of(n[1] ? n[1] : n[0]);
    if (n[1] == 0 && final >= 'P' && final <= 'S' && n[0] > 1) return "";
    if (n[1] != 0 && n[0] != 1) return "";
    return csi_letter_key(final, mods | extra);
}

KeyDecoder::KeyDecoder(Micros esc_delay) : esc_delay_(esc_delay) {}

Micros KeyDecoder::deadline() const {
    bool waiting = !pending_.empty() || utf8_left_ > 0 || x10_left_ > 0;
    return waiting ? last_ + esc_delay_ : Micros::never();
}

void KeyDecoder::feed(std::string_view bytes, Micros now, std::string& out) {
    tick(now, out);
    now_ = now;
    for (char c : bytes) byte(static_cast<unsigned char>(c), out);
    last_ = now;
}

void KeyDecoder::tick(Micros now, std::string& out) {
    if (now < deadline()) return;
    if (pending_ == "\x1b") {
        out += key::esc;  // a lone Esc (two after ESC ESC); unfinished sequences go
        if (alt_) out += key::esc;
    }
    pending_.clear();
    alt_ = false;
    x10_left_ = 0;
    flush_utf8(out);
}

void KeyDecoder::flush_utf8(std::string& out) {
    for (char c : utf8_) latin1(static_cast<unsigned char>(c), out);
    utf8_.clear();
    utf8_left_ = 0;
}

void KeyDecoder::mouse_report(int button, int x, int y, bool release, std::string& out) {
    if (button & 64) return;  // the wheel
    if (release) {
        out += gesture_.release(y, x, now_);
        return;
    }
    if (button & 32) {
        gesture_.move(y, x);
        return;
    }
    int which = button & 3;
    if (which != 0 && which != 2) return;  // the middle button plays no part
    out += gesture_.press(which == 2, y, x, now_);
}

void KeyDecoder::finish_sequence(std::string& out) {
    if (pending_.size() > 3 && pending_[2] == '<' && pending_[1] == '[') {
        // SGR mouse report: ESC [ < button ; column ; row, M pressed or moved, m released.
        int n[3];
        char final = pending_.back();
        std::string_view mid(pending_);
        mid = mid.substr(3, mid.size() - 4);
        if ((final == 'M' || final == 'm') && numbers(mid, n)) {
            mouse_report(n[0], n[1], n[2], final == 'm', out);
        }
    } else {
        out += decode_sequence(pending_, alt_);
    }
    pending_.clear();
    alt_ = false;
}

void KeyDecoder::sequence_byte(unsigned char b, std::string& out) {
    if (pending_.size() == 1) {
        if (b == '[' || b == 'O') {
            pending_ += static_cast<char>(b);
            return;
        }
        if (b == 0x1b && !alt_) {
            alt_ = true;  // ESC ESC: two Esc presses, or rxvt's Alt before a sequence
            return;
        }
        // Esc followed by anything else: the Esc key, then that byte on its own.
        out += key::esc;
        if (alt_) out += key::esc;
        pending_.clear();
        alt_ = false;
        byte(b, out);
        return;
    }
    bool ss3 = pending_[1] == 'O';
    bool linux_fn = pending_.size() == 3 && pending_[2] == '[' && !ss3;
    if (b == 0x1b) {
        pending_.clear();  // a broken sequence; this Esc starts afresh
        alt_ = false;
        byte(b, out);
    } else if (b < 0x20 || b > 0x7e) {
        pending_.clear();  // drop the broken sequence and this byte
        alt_ = false;
    } else if (pending_.size() == 2 && !ss3 && b == '[') {
        pending_ += static_cast<char>(b);
    } else if (linux_fn || (b >= 0x40 && b <= 0x7e) || (!ss3 && b == '$') ||
               (ss3 && !((b >= '0' && b <= '9') || b == ';'))) {
        // The final byte; rxvt ends its Shift forms with '$'.
        pending_ += static_cast<char>(b);
        if (pending_ == "\x1b[M") {
            // Old-style mouse report: three raw bytes follow.
            pending_.clear();
            alt_ = false;
            x10_.clear();
            x10_left_ = 3;
            return;
        }
        finish_sequence(out);
    } else {
        pending_ += static_cast<char>(b);
        if (pending_.size() > kMaxSequence) pending_ = "\x1b[?";  // swallow to the end
    }
}

void KeyDecoder::text_byte(unsigned char b, std::string& out) {
    if (b == 0x1b) {
        pending_ = "\x1b";
    } else if (b == '\r' || b == '\n') {
        out += key::enter;
    } else if (b == 0x7f || b == 0x08) {
        out += key::backspace;
    } else if (b == 0) {
        out += key::extended(3);  // Ctrl+@, Ctrl+Space
    } else if (b < 0x80) {
        out += static_cast<char>(b);  // Tab, Ctrl+letters, and the printable ones
    } else if (b >= 0xC2 && b <= 0xF4) {
        utf8_ = std::string(1, static_cast<char>(b));
        utf8_left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    } else {
        latin1(b, out);
    }
}

void KeyDecoder::byte(unsigned char b, std::string& out) {
    if (x10_left_ > 0) {
        x10_ += static_cast<char>(b);
        if (--x10_left_ == 0) {
            int cb = static_cast<unsigned char>(x10_[0]) - 32;
            int x = static_cast<unsigned char>(x10_[1]) - 32;
            int y = static_cast<unsigned char>(x10_[2]) - 32;
            bool release = (cb & 3) == 3 && !(cb & 64);
            mouse_report(release ? 0 : cb, x, y, release, out);
        }
        return;
    }
    if (!pending_.empty()) {
        sequence_byte(b, out);
        return;
    }
    if (utf8_left_ > 0) {
        if ((b & 0xC0) == 0x80) {
            utf8_ += static_cast<char>(b);
            if (--utf8_left_ == 0) {
                char32_t cp = utf8_value(utf8_);
                utf8_.clear();
                out += static_cast<char>(unicode_to_cp437(cp));
            }
            return;
        }
        flush_utf8(out);  // not UTF-8 after all: the bytes as they came
    }
    text_byte(b, out);
}

}  // namespace tp
