// Writes the page's tables (tables.js) from the game's own, at build time: the page
// holds no table of its own.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/tone_wave.h"
#include "state/game_files.h"
#include "web/page_input.h"

namespace {

// A JavaScript string literal of one character.
std::string js_char(char32_t cp) {
    // Both characters are printable, so this test comes before the last return, where a bare quote
    // would end the literal and a bare backslash would escape the closing quote.
    if (cp == '\'' || cp == '\\') return std::string("'\\") + static_cast<char>(cp) + "'";
    if (cp < 0x20 || cp >= 0x7F) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "'\\u%04x'", static_cast<unsigned>(cp));
        return buf;
    }
    return std::string("'") + static_cast<char>(cp) + "'";
}

const char* kind_name(tp::FileKind k) {
    switch (k) {
        case tp::FileKind::words:
            return "words";
        case tp::FileKind::settings:
            return "settings";
        case tp::FileKind::search_type:
            return "search_type";
        case tp::FileKind::game:
            return "game";
        case tp::FileKind::records:
            return "records";
        case tp::FileKind::days:
            return "days";
    }
    return "";
}

// Adds the quotes and escapes nothing, so `s` must hold no quote, backslash or control character.
std::string quoted(std::string_view s) { return '"' + std::string(s) + '"'; }
std::string flag(bool b) { return b ? "true" : "false"; }

// The game's files (state/game_files.h) as JSON, one object a row, in the table's order.
std::string files_json() {
    std::string out = "[";
    for (const tp::GameFile& f : tp::game_files()) {
        if (out.size() > 1) out += ",";
        std::string row;
        // `value` goes in as finished JSON, so callers quote strings themselves and pass flags
        // bare. An empty row means the first field, which opens the object; the closing brace
        // waits until after the optional flag field.
        auto field = [&row](std::string_view key, const std::string& value) {
            row += (row.empty() ? "{" : ", ") + quoted(key) + ": " + value;
        };
        field("name", quoted(f.name));
        field("kind", quoted(kind_name(f.kind)));
        field("delivered", flag(f.delivered));
        field("made", flag(f.made));
        field("written", flag(!f.by.empty()));
        field("family", quoted(f.family == tp::Family::words ? "words" : "numbers"));
        field("exchanged", flag(f.exchanged));
        // The saved game's flag, which an upload of the saved game alone sets.
        if (std::string_view(f.name) == tp::kSavedGameFile.name) {
            field("flag", quoted(tp::kSavedFlagFile.name));
        }
        out += "\n  " + row + "}";
    }
    return out + "\n]";
}

// What the page's script reads of the seam: the console's size, the frame, the pointer
// records, the modifier bits and the puzzle info's fields.
std::string seam_js() {
    std::string out = "// The console, and the frame the game sends (web/page_input.h).\n";
    out += "const ROWS = " + std::to_string(tp::kRows) +
           ";\nconst COLS = " + std::to_string(tp::kCols) +
           ";\nconst FRAME = " + std::to_string(tp::kFrameBytes) +
           "; // the cells, then the cursor's row, column and shown at CURSOR\nconst CURSOR = " +
           std::to_string(tp::kFrameCursor) +
           ";\n\n// The pointer records the page queues for the game: kind and length in bytes.\n"
           "const POINTER = {";
    // The last character written tells whether a comma is due: '{' before the first record, '}'
    // after one. The kind goes out as its character code, so kPress becomes press: {kind: 68,
    // length: 4}.
    for (const tp::PointerRecord& r : tp::kPointerRecords) {
        out += std::string(out.back() == '{' ? "" : ",") + "\n  " + r.name +
               ": {kind: " + std::to_string(static_cast<int>(r.kind)) +
               ", length: " + std::to_string(r.length) + "}";
    }
    out += "\n};\n\n// The modifier bits of a key event (console/keys.h).\nconst MODS = {shift: " +
           std::to_string(tp::key::kShift) + ", alt: " + std::to_string(tp::key::kAlt) +
           ", ctrl: " + std::to_string(tp::key::kCtrl) +
           ", meta: " + std::to_string(tp::key::kMeta) + "};\n";
    out +=
        "\n// The fields of the game's puzzle info, in order (web/page_input.h).\n"
        "const PUZZLE_INFO = [";
    for (const char* f : tp::kPuzzleFields) {
        out += std::string(out.back() == '[' ? "" : ", ") + "'" + f + "'";
    }
    return out + "];\n";
}

bool write(const char* path, const std::string& text) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands left of the && so that the file is closed even after a short write. Its result
    // counts too, since buffered bytes may fail only when they are flushed here.
    return std::fclose(f) == 0 && written;
}

}  // namespace

// page_tables OUT.js: the page's tables; page_tables --files OUT.json: the game's
// files alone, for the tests.
int main(int argc, char** argv) {
    // Exit status 0 means written, 1 a file that could not be written, 2 arguments of neither
    // form.
    if (argc == 3 && std::string(argv[1]) == "--files") {
        return write(argv[2], files_json() + "\n") ? 0 : 1;
    }
    if (argc != 2) return 2;
    // 'use strict' has to stay the first statement, or JavaScript takes it as a plain string.
    std::string out =
        "'use strict';\n"
        "// Made by the build from the game's tables (web/page_tables.cpp): not to be edited.\n"
        "\n"
        "// Code page 437 in Unicode, by byte (console/cp437.cpp).\n"
        "const CP437 = [";
    // The position in the array is the byte, so all 256 go out in order, with a new row before
    // bytes 0, 8, 16 and so on. The comma after the last one adds no element in JavaScript.
    for (int b = 0; b < 256; ++b) {
        out += b % 8 == 0 ? "\n  " : " ";
        out += js_char(tp::cp437_to_unicode(static_cast<uint8_t>(b))) + ",";
    }
    out += "\n];\n\n// The game's files (state/game_files.h).\nconst GAME_FILES = " + files_json() +
           ";\n\n// The level of the tones' square wave, of full scale (console/tone_wave.h).\n"
           "const TONE_LEVEL = " +
           std::to_string(tp::kToneLevel) + ";\n\n" + seam_js();
    return write(argv[1], out) ? 0 : 1;
}
