#pragma once
// A browser's key event as the game's key code. The page forwards what the browser
// gives (KeyboardEvent's key and code, and the modifiers); the choice is made here,
// beside the key codes (console/keys.h) and the terminal's decoder, from the same
// tables.

#include <string>

namespace tp {

// The key code of a key event: `key` is KeyboardEvent.key in UTF-8, `code` its
// KeyboardEvent.code, `mods` the modifiers held (key::kShift, kAlt, kCtrl, kMeta).
// "" for a key the game does not take: the browser keeps it (Tab, F5, Ctrl+R, Alt+F,
// anything with Meta, a lone modifier).
std::string browser_key(const std::string& key, const std::string& code, int mods);

}  // namespace tp
