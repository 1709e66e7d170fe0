#pragma once
// Key codes as polling returns them.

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

// A typed character that code page 437 lacks: no screen acts on it.
constexpr unsigned char kOtherChar = 0xFE;

// The scan code of a mouse event. Its details come with the console's mouse().
constexpr unsigned char kMouseScan = 0xFF;
inline const std::string mouse("\0\xff", 2);

}  // namespace tp::key
