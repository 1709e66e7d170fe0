// The program in the browser: the page starts it on the player's first key or click.

#include <exception>
#include <memory>

#include "console/console.h"
#include "console/exit.h"
#include "game/main_loop.h"
#include "state/stato.h"
#include "web/web_backend.h"

int main() {
    tp::WebBackend backend;
    tp::Console con(backend, ".");
    try {
        auto s = std::make_unique<tp::Stato>();
        tp::main_loop(*s, con);
    } catch (const tp::ProgramExit& e) {
        backend.finish(con.screen(), e.status, e.message);
        return e.status;
    } catch (const std::exception& e) {
        backend.finish(con.screen(), 1, e.what());
        return 1;
    }
}
