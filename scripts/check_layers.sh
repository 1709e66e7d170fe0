#!/bin/sh
# The layers hold: each probe of the build tree BUILD compiles one include from one
# folder library. Usage: check_layers.sh BUILD TARGET:HEADER:yes|no ...
# "no" probes must fail for that header alone (not found); "yes" probes must compile.
# The probes (CMakeLists.txt, TP_LAYER_PROBES) cover web/ too: it may use console/ and
# the game's layers it needs, never terminal/, game/ or the test world. They are built
# in one build of the target layer_probes, in parallel, going on past the errors that
# the "no" probes must meet; each error names its probe's source.
build=$1
shift
object() { echo "$build/CMakeFiles/$1.dir/layer_probes/$1.cpp.o"; }
# A "no" probe has no object unless it compiled: one from an earlier build must not count.
for probe in "$@"; do
    case $probe in *:no) rm -f "$(object "${probe%%:*}")" ;; esac
done
if [ -f "$build/build.ninja" ]; then keep_going="-k 0"; else keep_going=-k; fi
# shellcheck disable=SC2086
out=$(cmake --build "$build" --target layer_probes -j "${PROBE_JOBS:-4}" -- $keep_going 2>&1)
status=0
for probe in "$@"; do
    target=${probe%%:*}
    rest=${probe#*:}
    header=${rest%:*}
    allowed=${rest##*:}
    errors=$(echo "$out" | grep -E "layer_probes/$target\.cpp:.*(error|Error)")
    if [ "$allowed" = yes ]; then
        if [ -n "$errors" ] || [ ! -f "$(object "$target")" ]; then
            echo "$target: $header does not compile:"
            echo "$out" | grep -A5 "layer_probes/$target\.cpp"
            status=1
        fi
    elif [ -f "$(object "$target")" ]; then
        echo "$target: $header compiles, and must not"
        status=1
    elif ! echo "$errors" | grep -qE "$header.*(No such file|not found)"; then
        echo "$target: fails, but not for $header:"
        echo "$out" | grep -A5 "layer_probes/$target\.cpp"
        status=1
    fi
done
[ $status = 0 ] && echo "layers hold ($# probes)"
exit $status
