#pragma once
// Test helpers: "row r from column c reads TEXT in colour F on B", and whole screens
// against their goldens.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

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

// The goldens an update run has written, with the screen each got and where, and the
// reference as it was before.
struct GoldenUpdate {
    std::string text, before, where;
    bool refused = false;
};
using GoldenUpdates = std::map<std::string, GoldenUpdate>;

// The screen against the golden DIR/NAME.txt (see test_world/golden.h): "" when it
// matches, else the failure. A mismatch writes the screen seen to FAILED/NAME.txt (no
// FAILED: nowhere) and names the command that shows the difference; the reference is
// never touched. With `update` the golden is written from the screen instead, but a
// run that would give one golden two different screens writes neither: the reference
// is put back as it was, and every later write of it in the run is refused too.
inline std::string check_golden(const Screen& screen, const std::string& name,
                                const std::string& dir, const std::string& failed, bool update,
                                GoldenUpdates& updates, const std::string& here) {
    const std::string path = dir + "/" + name + ".txt";
    const std::string now = golden_text(screen);
    if (update) {
        auto [it, first] = updates.try_emplace(name);
        GoldenUpdate& u = it->second;
        if (first) {
            u = {now, read_golden(path), here};
        } else if (u.refused || u.text != now) {
            if (!u.refused && !write_golden(path, u.before)) return "cannot write " + path;
            u.refused = true;
            return "golden " + name + ".txt would get two different screens in one run (" +
                   u.where + " and " + here + "): not written; give one of them a name of its own";
        }
        return write_golden(path, now) ? "" : "cannot write " + path;
    }
    const std::string golden = read_golden(path);
    if (golden.empty()) return "no golden " + name + ".txt; the screen now reads:\n" + now;
    const std::string diff = golden_diff(screen, golden);
    if (diff.empty()) return "";
    std::string seen;
    if (!failed.empty()) {
        seen = failed + "/" + name + ".txt";
        std::error_code ec;
        std::filesystem::create_directories(failed, ec);
        if (ec || !write_golden(seen, now)) seen.clear();
    }
    return "screen differs from golden " + name + ".txt:\n" + diff + "the screen now reads:\n" +
           now +
           (seen.empty() ? std::string()
                         : "the screen seen is in " + seen + "; the difference: diff -u " + path +
                               " " + seen + "\n");
}

// The whole screen against the golden tests/goldens/NAME.txt. With TP_UPDATE_GOLDENS=1
// in the environment the golden is written from the screen instead, to be read against
// the screen's layout before it is committed (run the update in one process,
// build/tramaparole_tests, so that two screens for one golden are caught). A mismatch
// leaves the screen seen in build/goldens-failed/NAME.txt.
inline void ExpectScreen(const Screen& screen, const std::string& name,
                         CallSite where = {__builtin_FILE(), __builtin_LINE()}) {
    static GoldenUpdates updates;
    const char* update = std::getenv("TP_UPDATE_GOLDENS");
#ifdef TP_BINARY_DIR
    const std::string failed = std::string(TP_BINARY_DIR) + "/goldens-failed";
#else
    const std::string failed;
#endif
    const std::string why =
        check_golden(screen, name, std::string(TP_SOURCE_DIR) + "/tests/goldens", failed,
                     update != nullptr && std::string(update) == "1", updates,
                     std::string(where.file) + ":" + std::to_string(where.line));
    if (!why.empty()) ADD_FAILURE_AT(where.file, where.line) << why;
}

}  // namespace tp
