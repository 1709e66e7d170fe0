#pragma once
// Test helper: "row r from column c reads TEXT in colour F on B".

#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"

namespace tp {

// fg or bg -1 are not checked. On failure the whole screen is printed.
inline ::testing::AssertionResult ScreenHas(const Screen& screen, int row, int col,
                                            const std::string& text, int fg = -1, int bg = -1) {
    for (size_t i = 0; i < text.size(); ++i) {
        int c = col + static_cast<int>(i);
        if (row < 1 || row > kRows || c < 1 || c > kCols) {
            return ::testing::AssertionFailure()
                   << "text runs off the screen at " << row << "," << c << "\n"
                   << screen.dump();
        }
        const Cell& cell = screen.at(row, c);
        bool ok = cell.ch == static_cast<uint8_t>(text[i]) && (fg < 0 || cell.fg == fg) &&
                  (bg < 0 || cell.bg == bg);
        if (!ok) {
            return ::testing::AssertionFailure()
                   << "at row " << row << " col " << c << ": want '" << text[i] << "' ("
                   << int(static_cast<uint8_t>(text[i])) << ") fg " << fg << " bg " << bg
                   << ", got '" << char(cell.ch) << "' (" << int(cell.ch) << ") fg " << int(cell.fg)
                   << " bg " << int(cell.bg) << "\n"
                   << screen.dump();
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace tp
