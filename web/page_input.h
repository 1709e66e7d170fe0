#pragma once
// What the page and the game exchange: the frame the game sends, the pointer records
// the page queues and the fields of the puzzle's info. The page's script reads these from
// tables.js, which the build makes from here (web/page_tables.cpp).

#include <array>
#include <cstddef>

#include "console/screen.h"

namespace tp {

// A frame: character, foreground and background of each cell, row by row, then the
// cursor's row, column and 1 when shown.
inline constexpr std::size_t kFrameCursor = static_cast<std::size_t>(kRows) * kCols * 3;
inline constexpr std::size_t kFrameBytes = kFrameCursor + 3;

// A pointer record: its kind, then its bytes, of a fixed length in all. A press is
// 'D', 1 for the right button (else 0), row, column; a move and a release are row,
// column (rows and columns from 1; 0, 0 off the console). The page hands whole records
// only.
struct PointerRecord {
    char kind;
    std::size_t length;
    const char* name;  // in tables.js
};
inline constexpr PointerRecord kPress{'D', 4, "press"};
inline constexpr PointerRecord kMove{'M', 3, "move"};
inline constexpr PointerRecord kRelease{'U', 3, "release"};
inline constexpr std::array<PointerRecord, 3> kPointerRecords{kPress, kMove, kRelease};

// The length of a record of `kind`, 0 for a kind that is not one.
constexpr std::size_t record_length(char kind) {
    for (const PointerRecord& r : kPointerRecords) {
        if (r.kind == kind) return r.length;
    }
    return 0;
}

// What the game says of its puzzle to the page (web_puzzle_info, share.js): these
// fields in this order, separated by tabs.
enum class PuzzleField { code, type, day, completed, time, result, days };
inline constexpr std::array<const char*, 7> kPuzzleFields{"code", "type",   "day", "completed",
                                                          "time", "result", "days"};
constexpr std::size_t at(PuzzleField f) { return static_cast<std::size_t>(f); }

}  // namespace tp
