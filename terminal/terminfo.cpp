#include "terminal/terminfo.h"

// term.h defines a macro for every capability name: it stays in this file.
#include <curses.h>
#include <term.h>

namespace tp::terminfo {

bool load(int fd) {
    int err = 0;
    return setupterm(nullptr, fd, &err) == OK;
}

std::string str(const char* name) {
    const char* s = tigetstr(name);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): tigetstr's (char*)-1, a name of no string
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
