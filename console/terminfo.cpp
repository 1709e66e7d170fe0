#include "console/terminfo.h"

// term.h defines a macro for every capability name: it stays in this file.
#include <curses.h>
#include <term.h>

namespace tp::terminfo {

Loaded load(int fd) {
    int err = 0;
    if (setupterm(nullptr, fd, &err) == OK) return Loaded::ok;
    // 0: a hardcopy or generic terminal (TERM=dumb); -1: no description at all.
    return err == 0 ? Loaded::generic : Loaded::unknown;
}

std::string str(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return "";
    return s;
}

int num(const char* name) {
    int n = tigetnum(name);
    return n < 0 ? -1 : n;
}

bool flag(const char* name) { return tigetflag(name) > 0; }

std::string param(const std::string& cap, int a, int b) {
    const char* s = tiparm(cap.c_str(), a, b);
    return s ? s : "";
}

void put(const std::string& s) {
    if (!s.empty()) putp(s.c_str());
}

}  // namespace tp::terminfo
