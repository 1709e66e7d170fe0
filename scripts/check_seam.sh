#!/bin/sh
# The game folders reach the machine only through console/, and the compiler refuses
# anything else (console/seam.h, console/seam.cmake). This proves that it still does,
# and checks what no compiler sees.
# Usage: check_seam.sh [CXX SEAM_FLAGS...]   (without a compiler, only the second part)
cd "$(dirname "$0")/.."
status=0

if [ $# -gt 0 ]; then
    cxx=$1
    shift
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    # compiles NAME WANT SOURCE SEAM_FLAGS...: SOURCE in a game folder gives the error
    # WANT ("": none). Run side by side; a failure leaves NAME.bad.
    compiles() {
        name=$1 want=$2
        printf '%s\n' "$3" >"$tmp/$name.cpp"
        shift 3
        out=$("$cxx" -std=c++20 -fsyntax-only -I. "$@" "$tmp/$name.cpp" 2>&1)
        ok=$?
        if [ -z "$want" ] && [ $ok -ne 0 ]; then
            printf 'a clean source does not compile (%s):\n%s\n' "$name" "$out" >"$tmp/$name.bad"
        elif [ -n "$want" ] && { [ $ok -eq 0 ] || ! printf '%s' "$out" | grep -qF "$want"; }; then
            printf 'the seam lets %s through, or stops it without "%s":\n%s\n' \
                "$name" "$want" "$out" >"$tmp/$name.bad"
        fi
    }
    compiles clean "" '#include <string>
#include "console/console.h"
void f(tp::Console& con) { con.print(std::to_string(con.rnd() > 0.5)); }' "$@" &
    compiles include_cstdio "<cstdio> belongs in a backend" '#include <cstdio>' "$@" &
    compiles include_chrono "<chrono> belongs in a backend" '#include <chrono>' "$@" &
    compiles include_unistd "<unistd.h> belongs in a backend" '#include <unistd.h>' "$@" &
    compiles include_curses "<curses.h> belongs in a backend" '#include <curses.h>' "$@" &
    wait  # six at a time
    compiles fopen "files in game code" \
        'bool f() { return std::fopen("salva.dt", "r") != nullptr; }' "$@" &
    compiles usleep "a sleep in game code" 'void f() { usleep(1000); }' "$@" &
    compiles time "a clock in game code" 'long f() { return std::time(nullptr); }' "$@" &
    compiles rand "random numbers in game code" 'int f() { return rand(); }' "$@" &
    compiles getenv "the environment or other programs" \
        'const char* f() { return std::getenv("HOME"); }' "$@" &
    compiles printf "printing in game code" 'void f() { std::printf("x"); }' "$@" &
    compiles exit "ending the program in game code" 'void f() { std::exit(1); }' "$@" &
    wait
    for bad in "$tmp"/*.bad; do
        [ -e "$bad" ] || continue
        cat "$bad"
        status=1
    done
fi

# MIN is a macro in <sys/param.h>; it must never be called like one, in tests either.
if grep -nE '\bMIN\(' game/*.cpp play/*.cpp store/*.cpp screens/*.cpp puzzle/*.cpp 2>/dev/null; then
    echo "MIN( used"
    status=1
fi
# A folder's headers are included as "folder/name.h", through the include roots that
# the build gives each folder library; "../" would step round them.
if grep -nE '#include *"([^/"]*|.*\.\./.*)"' console/*.* terminal/*.* test_world/*.* \
    bench/*.* game/*.* state/*.* puzzle/*.* play/*.* store/*.* screens/*.* tests/*.cpp \
    fuzz/*.cpp 2>/dev/null; then
    echo "include without its folder, or through ../"
    status=1
fi
[ $status -eq 0 ] && echo "seam clean"
exit $status
