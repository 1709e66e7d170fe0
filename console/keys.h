#pragma once
// Key codes as polling returns them.

#include <string>

namespace tp::key {

inline const std::string enter = "\r";
inline const std::string esc = "\x1b";
inline const std::string backspace = "\b";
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

}  // namespace tp::key
