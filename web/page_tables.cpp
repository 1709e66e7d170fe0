// Writes the page's tables (tables.js) from the game's own, at build time: the page
// holds no table of its own.

#include <cstdint>
#include <cstdio>
#include <string>

#include "console/cp437.h"

namespace {

// A JavaScript string literal of one character.
std::string js_char(char32_t cp) {
    if (cp == '\'' || cp == '\\') return std::string("'\\") + static_cast<char>(cp) + "'";
    if (cp < 0x20 || cp >= 0x7F) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "'\\u%04x'", static_cast<unsigned>(cp));
        return buf;
    }
    return std::string("'") + static_cast<char>(cp) + "'";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::string out =
        "'use strict';\n"
        "// Made by the build from the game's tables (web/page_tables.cpp): not to be edited.\n"
        "\n"
        "// Code page 437 in Unicode, by byte (console/cp437.cpp).\n"
        "const CP437 = [";
    for (int b = 0; b < 256; ++b) {
        out += b % 8 == 0 ? "\n  " : " ";
        out += js_char(tp::cp437_to_unicode(static_cast<uint8_t>(b))) + ",";
    }
    out += "\n];\n";
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && written ? 0 : 1;
}
