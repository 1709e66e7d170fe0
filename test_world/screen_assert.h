#pragma once
// Test helpers: "row r from column c reads TEXT in colour F on B", and whole screens
// against their goldens.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/screen.h"
#include "test_world/golden.h"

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
                   << static_cast<int>(static_cast<uint8_t>(text[i])) << ") fg " << fg << " bg "
                   << bg << ", got '" << static_cast<char>(cell.ch) << "' ("
                   << static_cast<int>(cell.ch) << ") fg " << static_cast<int>(cell.fg) << " bg "
                   << static_cast<int>(cell.bg) << "\n"
                   << screen.dump();
        }
    }
    return ::testing::AssertionSuccess();
}

// Where a check was called from, for its failure message. std::source_location would do,
// but Debian 12's clang cannot compile it with GCC's library.
struct CallSite {
    const char* file;
    int line;
};

// The whole screen against the golden tests/goldens/NAME.txt (see test_world/golden.h).
// With TP_UPDATE_GOLDENS=1 in the environment the golden is written from the screen
// instead, to be read against the screen's layout before it is committed.
inline void ExpectScreen(const Screen& screen, const std::string& name,
                         CallSite where = {__builtin_FILE(), __builtin_LINE()}) {
    const std::string path = std::string(TP_SOURCE_DIR) + "/tests/goldens/" + name + ".txt";
    const std::string now = golden_text(screen);
    const char* update = std::getenv("TP_UPDATE_GOLDENS");
    if (update != nullptr && std::string(update) == "1") {
        if (!write_golden(path, now)) {
            ADD_FAILURE_AT(where.file, where.line) << "cannot write " << path;
        }
        return;
    }
    const std::string golden = read_golden(path);
    if (golden.empty()) {
        ADD_FAILURE_AT(where.file, where.line)
            << "no golden " << name << ".txt; the screen now reads:\n"
            << now;
        return;
    }
    const std::string diff = golden_diff(screen, golden);
    if (!diff.empty()) {
        ADD_FAILURE_AT(where.file, where.line) << "screen differs from golden " << name << ".txt:\n"
                                               << diff << "the screen now reads:\n"
                                               << now;
    }
}

}  // namespace tp
