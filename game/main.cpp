// The program: the real terminal and sound, the shared state, the main loop.

#include <cstdio>
#include <exception>

#include "console/console.h"
#include "console/exit.h"
#include "console/real_backend.h"
#include "game/leginiz.h"
#include "game/stato.h"

int main() {
    try {
        tp::RealBackend backend;
        try {
            tp::Console con(backend, ".");
            tp::Stato s;
            tp::main_loop(s, con);
        } catch (const tp::ProgramExit& e) {
            backend.restore();
            if (!e.message.empty()) std::fprintf(stderr, "%s\n", e.message.c_str());
            return e.status;
        } catch (const std::exception& e) {
            backend.restore();
            std::fprintf(stderr, "tramaparole: %s\n", e.what());
            return 1;
        }
    } catch (const tp::ProgramExit& e) {
        if (!e.message.empty()) std::fprintf(stderr, "%s\n", e.message.c_str());
        return e.status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tramaparole: %s\n", e.what());
        return 1;
    }
    return 0;
}
