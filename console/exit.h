#pragma once
// Ending the program from anywhere: thrown, caught in main.

#include <string>

namespace tp {

struct ProgramExit {
    int status = 0;
    std::string message;  // printed on standard error after the terminal is restored
};

}  // namespace tp
