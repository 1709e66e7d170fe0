// The program: the real terminal and sound, the shared state, the main loop.

#include <cstdio>
#include <exception>
#include <memory>

#include "console/console.h"
#include "console/exit.h"
#include "console/glyphs.h"
#include "console/real_backend.h"
#include "game/leginiz.h"
#include "game/stato.h"

namespace {

int leave(const char* prefix, const std::string& message, int status) {
    // Messages are code page 437, like the screen; the terminal wants its own set.
    if (!message.empty()) {
        std::fprintf(stderr, "%s%s\n", prefix, tp::cp437_to_locale(message).c_str());
    }
    return status;
}

}  // namespace

int main() {
    std::unique_ptr<tp::RealBackend> backend;
    try {
        backend = std::make_unique<tp::RealBackend>();
    } catch (const std::exception& e) {
        return leave("tramaparole: ", e.what(), 1);
    }
    // The last screen the game drew stays in the terminal after it is restored.
    tp::Console con(*backend, ".");
    try {
        auto s = std::make_unique<tp::Stato>();
        tp::main_loop(*s, con);
    } catch (const tp::ProgramExit& e) {
        backend->restore(con.screen());
        return leave("", e.message, e.status);
    } catch (const std::exception& e) {
        backend->restore(con.screen());
        return leave("tramaparole: ", e.what(), 1);
    }
    return 0;
}
