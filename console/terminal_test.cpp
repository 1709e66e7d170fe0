#include "console/terminal.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

TEST(Terminal, LastScreenAsTextWithColours) {
    CellGrid cells{};
    cells[0][0] = {0xC9, 15, 1};  // bright white on blue
    cells[0][1] = {0xCD, 15, 1};
    cells[0][2] = {'a', 16 + 4, 9};  // blinking red, background 9 shown as blue
    cells[1][79] = {0xDB, 6, 0};     // brown block in the last column
    std::string want =
        "\x1b[0;97;44m\u2554\u2550\x1b[0;31;44;5ma\x1b[0m\r\n"
        "\x1b[0;37;40m" +
        std::string(79, ' ') +
        "\x1b[0;33;40m\u2588\x1b[0m\r\n"
        "\r\n";
    EXPECT_EQ(cells_as_ansi(cells, 3), want);
}

}  // namespace
}  // namespace tp
