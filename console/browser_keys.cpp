#include "console/browser_keys.h"

#include "console/cp437.h"
#include "console/keys.h"

namespace tp {

namespace {

struct Named {
    const char* key;
    key::Forms forms;
};

// The extended keys the page takes. The other function keys stay the browser's (F5
// reloads, F11 goes full screen, F12 opens its tools).
constexpr Named kNamed[] = {
    {"ArrowUp", key::kUp},       {"ArrowDown", key::kDown},    {"ArrowLeft", key::kLeft},
    {"ArrowRight", key::kRight}, {"Home", key::kHome},         {"End", key::kEnd},
    {"PageUp", key::kPageUp},    {"PageDown", key::kPageDown}, {"Insert", key::kIns},
    {"Delete", key::kDel},       {"F1", key::function_key(1)},
};

}  // namespace

std::string browser_key(const std::string& key, const std::string& code, int mods) {
    const bool ctrl = (mods & key::kCtrl) != 0, alt = (mods & key::kAlt) != 0;
    if (mods & key::kMeta) return "";
    for (const Named& n : kNamed) {
        // With Alt too the plain form: Alt+Left is the browser's "back" otherwise.
        if (key == n.key) return key::choose(n.forms, ctrl ? key::kCtrl : 0);
    }
    // The keypad's 5 without Num Lock.
    if (key == "Clear" && code == "Numpad5")
        return key::choose(key::kCentre, ctrl ? key::kCtrl : 0);
    if (alt && !ctrl) return "";
    if (!ctrl) {
        if (key == "Enter") return key::enter;
        if (key == "Escape") return key::esc;
        if (key == "Backspace") return key::backspace;
    }
    // Ctrl and a letter is the browser's but Ctrl+S, the sound switch. Ctrl with Alt
    // is AltGr on some systems: the character it types.
    if (ctrl && !alt) return key == "s" || key == "S" ? key::ctrl_s : "";
    const char32_t cp = one_utf8_char(key);
    if (cp == 0) return "";
    return std::string(1, static_cast<char>(typed_char(cp)));
}

}  // namespace tp
