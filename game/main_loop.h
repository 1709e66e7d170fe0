#pragma once
#include <string>

#include "state/stato.h"

namespace tp {

class Backend;
class Console;

// A completed game whose time is not worse than the tenth record enters the table.
bool earns_top_ten(const Stato& s);
// Makes the settings and flag files with their delivered values where missing.
void ensure_delivered_files(Console& con);

// The program: intro once, then the cycle until the player leaves.
[[noreturn]] void main_loop(Stato& s, Console& con);

// What a world asks of the game before it starts (a puzzle code): the message that
// refuses it, empty when the game may start.
// A plain function: the page's build lets exceptions and waits through named functions
// only (web/CMakeLists.txt).
using Prepare = std::string (*)(Stato&, Console&);

// The whole program on `backend`, in the current folder: `prepare`, then main_loop
// until the game ends, then Backend::end with how it ended. Returns the exit status;
// `s` keeps the last game's state. Both editions' main() run the game through it.
int run_game(Backend& backend, Stato& s, Prepare prepare = nullptr);

}  // namespace tp
