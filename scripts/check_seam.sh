#!/bin/sh
# The machine is reached only through console/: no curses, ALSA, termios, clocks,
# random engines or streams in the game folders.
bad=$(grep -nE '#include *<(curses|ncurses|alsa/|termios|chrono|random|fstream|filesystem)' \
    game/*.cpp game/*.h state/*.h puzzle/*.cpp puzzle/*.h play/*.cpp play/*.h store/*.cpp store/*.h \
    screens/*.cpp screens/*.h 2>/dev/null | grep -v '_test\.cpp:' | grep -v '_bench\.cpp:' | grep -v 'game/main\.cpp:')
if [ -n "$bad" ]; then
    echo "machine access outside console/:"
    echo "$bad"
    exit 1
fi
# MIN is a macro in <sys/param.h>; it must never be called like one.
if grep -nE '\bMIN\(' game/*.cpp play/*.cpp store/*.cpp screens/*.cpp puzzle/*.cpp 2>/dev/null; then
    echo "MIN( used"
    exit 1
fi
# A folder's headers are included as "folder/name.h", through the include roots that
# the build gives each folder library; "../" would step round them.
if grep -nE '#include *"([^/"]*|.*\.\./.*)"' console/*.* game/*.* state/*.* puzzle/*.* \
    play/*.* store/*.* screens/*.* tests/*.cpp fuzz/*.cpp 2>/dev/null; then
    echo "include without its folder, or through ../"
    exit 1
fi
echo "seam clean"
