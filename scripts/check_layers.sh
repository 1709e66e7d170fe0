#!/bin/sh
# The layers hold: each probe of the build tree BUILD compiles one include from one
# folder library. Usage: check_layers.sh BUILD TARGET:HEADER:yes|no ...
# "no" probes must fail for that header alone (not found); "yes" probes must compile.
# The probes (CMakeLists.txt, TP_LAYER_PROBES) cover web/ too: it may use console/ and
# the game's layers it needs, never terminal/, game/ or the test world.
build=$1
shift
status=0
for probe in "$@"; do
    target=${probe%%:*}
    rest=${probe#*:}
    header=${rest%:*}
    allowed=${rest##*:}
    if out=$(cmake --build "$build" --target "$target" 2>&1); then
        [ "$allowed" = yes ] || { echo "$target: $header compiles, and must not"; status=1; }
    elif [ "$allowed" = yes ]; then
        echo "$target: $header does not compile:"
        echo "$out"
        status=1
    elif ! echo "$out" | grep -qE "$header.*(No such file|not found)"; then
        echo "$target: fails, but not for $header:"
        echo "$out"
        status=1
    fi
done
[ $status = 0 ] && echo "layers hold ($# probes)"
exit $status
