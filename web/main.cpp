// The program in the browser: the page starts it on the player's first key or click.

#include <cstdint>
#include <string>

#include "console/browser_keys.h"
#include "game/main_loop.h"
#include "web/web_backend.h"

int main() {
    tp::WebBackend backend;
    return tp::run_game(backend);
}

// The page's call for each key event (exported by the build): KeyboardEvent's key in
// UTF-8, its code and the modifiers (console/keys.h's bits). The answer is the key
// code's length, then its bytes; length 0 for a key the browser keeps.
extern "C" const uint8_t* web_key(const char* key, const char* code, int mods) {
    static std::string answer;
    const std::string k = tp::browser_key(key, code, mods);
    answer = std::string(1, static_cast<char>(k.size())) + k;
    return reinterpret_cast<const uint8_t*>(answer.data());
}
