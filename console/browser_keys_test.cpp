/*
 * Feeds browser_key a table of key events and compares each result with the exact bytes wanted.
 * Named keys and shortcuts expect the key codes of console/keys.h, typed characters one byte of
 * code page 437, and keys left to the browser an empty string. One loop runs every row, so a new
 * case needs only a new row.
 */
#include "console/browser_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "console/keys.h"

namespace tp {
namespace {

// KeyboardEvent to the game's key codes, as the page asks for them, and the keys left to
// the browser ("").
TEST(BrowserKeys, EventsToKeyCodes) {
    using key::kAlt, key::kCtrl, key::kMeta, key::kShift;
    // Rows are filled by position: a field added anywhere but at the end shifts the values of
    // every row.
    struct Case {
        const char* key;
        // Matters where `key` is not enough: Clear from Numpad5 wants key::extended(76), Clear
        // with no code wants "".
        const char* code;
        // Bits joined with |. Ctrl alone with r yields "", yet Ctrl and Alt together with @ must
        // still type @.
        int mods;
        // A std::string because an extended code starts with character 0, where a C string would
        // end and look empty.
        std::string want;
    } cases[] = {
        {"ArrowUp", "ArrowUp", 0, key::up},
        {"ArrowDown", "ArrowDown", 0, key::down},
        {"ArrowLeft", "ArrowLeft", 0, key::left},
        {"ArrowRight", "ArrowRight", 0, key::right},
        {"ArrowLeft", "ArrowLeft", kCtrl, key::ctrl_left},
        {"ArrowRight", "ArrowRight", kCtrl, key::ctrl_right},
        {"ArrowUp", "ArrowUp", kCtrl, key::ctrl_up},
        {"ArrowDown", "ArrowDown", kCtrl, key::ctrl_down},
        {"ArrowUp", "ArrowUp", kShift, key::up},
        {"ArrowLeft", "ArrowLeft", kAlt, key::left},
        {"Delete", "Delete", 0, key::del},
        {"Home", "Home", 0, key::home},
        {"End", "End", 0, key::end},
        {"PageUp", "PageUp", 0, key::page_up},
        {"PageDown", "PageDown", 0, key::page_down},
        {"Insert", "Insert", 0, key::ins},
        {"F1", "F1", 0, key::f1},
        {"F1", "F1", kCtrl, key::extended(94)},
        {"Clear", "Numpad5", 0, key::extended(76)},
        {"Enter", "Enter", 0, key::enter},
        {"Enter", "NumpadEnter", 0, key::enter},
        {"Escape", "Escape", 0, key::esc},
        {"Backspace", "Backspace", 0, key::backspace},
        {" ", "Space", 0, key::space},
        {"s", "KeyS", kCtrl, key::ctrl_s},
        {"S", "KeyS", kCtrl | kShift, key::ctrl_s},
        {"p", "KeyP", 0, "p"},
        {"N", "KeyN", kShift, "N"},
        {"7", "Digit7", 0, "7"},
        {"\u00e0", "Quote", 0, "\x85"},
        {"\u00e8", "BracketLeft", 0, "\x8a"},
        {"\u00ec", "Equal", 0, "\x8d"},
        {"\u00f2", "Semicolon", 0, "\x95"},
        {"\u00f9", "Backslash", 0, "\x97"},
        {"\u00e9", "BracketLeft", kShift, "\x82"},
        {"@", "Semicolon", kCtrl | kAlt, "@"},     // AltGr where it is Ctrl+Alt
        {"\u20ac", "KeyE", kCtrl | kAlt, "\xfe"},  // not in code page 437
        // Typed symbols whose code page 437 glyph is a control code's: never the control.
        {"\u2190", "KeyY", kCtrl | kAlt, "\xfe"},  // 27's glyph: no Esc
        {"\u266a", "KeyM", kCtrl | kAlt, "\xfe"},  // 13's: no Enter
        {"\u25d8", "KeyB", 0, "\xfe"},             // 8's: no Backspace
        {"\u263a", "KeyS", 0, "\xfe"},
        {"\u2192", "KeyI", kCtrl | kAlt, "\xfe"},
        {"\u2302", "KeyH", 0, "\xfe"},
        // The browser's own.
        {"F5", "F5", 0, ""},
        {"F12", "F12", 0, ""},
        {"r", "KeyR", kCtrl, ""},
        {"c", "KeyC", kCtrl, ""},
        {"Enter", "Enter", kCtrl, ""},
        {"Tab", "Tab", 0, ""},
        {"f", "KeyF", kAlt, ""},
        {"Shift", "ShiftLeft", kShift, ""},
        {"Dead", "BracketLeft", 0, ""},
        {"a", "KeyA", kMeta, ""},
        {"ArrowUp", "ArrowUp", kMeta, ""},
        {"Clear", "", 0, ""},
        {"", "", 0, ""},
    };
    for (const Case& c : cases) {
        // EXPECT_EQ carries on after a mismatch, so one run shows all wrong rows; the inputs are
        // printed to tell them apart.
        EXPECT_EQ(browser_key(c.key, c.code, c.mods), c.want)
            << c.key << " " << c.code << " mods " << c.mods;
    }
}

}  // namespace
}  // namespace tp
