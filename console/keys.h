#pragma once
// Key codes as polling returns them.

#include <cstdint>
#include <string>

namespace tp::key {

inline const std::string enter = "\r";
inline const std::string esc = "\x1b";
inline const std::string backspace = "\b";
inline const std::string tab = "\t";
inline const std::string space = " ";
inline const std::string ctrl_s = "\x13";
inline const std::string up("\0H", 2);
inline const std::string down("\0P", 2);
inline const std::string left("\0K", 2);
inline const std::string right("\0M", 2);
inline const std::string ctrl_left("\0s", 2);
inline const std::string ctrl_right("\0t", 2);
inline const std::string ctrl_up("\0\x8d", 2);
inline const std::string ctrl_down("\0\x91", 2);
inline const std::string f1("\0;", 2);
inline const std::string del("\0S", 2);
inline const std::string home("\0G", 2);
inline const std::string end("\0O", 2);
inline const std::string page_up("\0I", 2);
inline const std::string page_down("\0Q", 2);
inline const std::string ins("\0R", 2);

// An extended key: character 0 and the scan code.
inline std::string extended(unsigned char scan) {
    return std::string(1, '\0') + static_cast<char>(scan);
}

// Function key n (1 to 12), plain.
inline std::string fn(int n) {
    return extended(static_cast<unsigned char>(n <= 10 ? 58 + n : 122 + n));
}

// The scan codes of one extended key, plain and with Shift, Ctrl or Alt (0: as
// plain): the terminal's decoder and the browser's key mapping choose from these.
struct Forms {
    uint8_t plain, shift, ctrl, alt;
};

inline constexpr Forms kUp{72, 72, 141, 152};
inline constexpr Forms kDown{80, 80, 145, 160};
inline constexpr Forms kLeft{75, 75, 115, 155};
inline constexpr Forms kRight{77, 77, 116, 157};
inline constexpr Forms kHome{71, 71, 119, 151};
inline constexpr Forms kEnd{79, 79, 117, 159};
inline constexpr Forms kPageUp{73, 73, 132, 153};
inline constexpr Forms kPageDown{81, 81, 118, 161};
inline constexpr Forms kIns{82, 82, 146, 162};
inline constexpr Forms kDel{83, 83, 147, 163};
inline constexpr Forms kCentre{76, 76, 143, 0};  // keypad 5 without Num Lock
inline constexpr Forms kBackTab{15, 15, 15, 15};
inline constexpr Forms kNone{0, 0, 0, 0};

// Function key n (1 to 12) in its four forms.
constexpr Forms function_key(int n) {
    if (n == 11) return {133, 135, 137, 139};
    if (n == 12) return {134, 136, 138, 140};
    auto k = static_cast<uint8_t>(n);
    return {static_cast<uint8_t>(58 + k), static_cast<uint8_t>(83 + k),
            static_cast<uint8_t>(93 + k), static_cast<uint8_t>(103 + k)};
}

// Modifier bits, as xterm sends them less one; the page sends the same.
inline constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

// The key code of a key with modifiers `mods`: Ctrl's form first, then Alt's (or
// Meta's), then Shift's; "" for no key.
inline std::string choose(const Forms& f, int mods) {
    if (f.plain == 0) return "";
    uint8_t scan = f.plain;
    if ((mods & kCtrl) && f.ctrl) {
        scan = f.ctrl;
    } else if ((mods & (kAlt | kMeta)) && f.alt) {
        scan = f.alt;
    } else if ((mods & kShift) && f.shift) {
        scan = f.shift;
    }
    return extended(scan);
}

// A typed character that code page 437 lacks: no screen acts on it.
constexpr unsigned char kOtherChar = 0xFE;

// The scan code of a mouse event. Its details come with the console's mouse().
constexpr unsigned char kMouseScan = 0xFF;
inline const std::string mouse("\0\xff", 2);

}  // namespace tp::key
