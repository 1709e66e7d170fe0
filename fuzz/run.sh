#!/bin/sh
# Builds the fuzz targets and runs each for a while, under ASan and UBSan.
# Usage: fuzz/run.sh [seconds] [target ...]   (the targets run side by side)
#   default 30 seconds, every target (items music salva ...).
#   fuzz/run.sh merge [seconds] [target ...]  the same, then keeps what was found.
#   fuzz/run.sh check [target ...]  replays the kept corpus and crash files only.
# A run starts from the kept corpus in fuzz/corpus/<target>/ and leaves it as it is: new
# inputs go to a scratch copy in build/fuzz/corpus/<target>/. Only "merge" merges the
# kept corpus and the new inputs down to a minimal set in fuzz/corpus/<target>/, to be
# committed. A crashing input is written to fuzz/crashes/<target>-crash-<hash>.
set -eu
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null 2>&1 ||
   ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
    if [ "$(id -u)" = 0 ]; then
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq && apt-get install -y -qq clang libclang-rt-dev >/dev/null
    else
        echo "Needs clang and libFuzzer. Run as root: apt-get install -y clang libclang-rt-dev"
        exit 1
    fi
fi

mode=run
secs=30
case "${1:-}" in
    check) mode=check; shift ;;
    merge) mode=merge; shift ;;
esac
case "${1:-}" in
    ''|*[!0-9]*) ;;
    *) secs=$1; shift ;;
esac

# The fuzz tree: every folder library and the targets, built by clang with libFuzzer,
# ASan and UBSan (option TP_FUZZ); the output is shown only when a step fails.
mkdir -p build/fuzz
{ cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" -DCMAKE_BUILD_TYPE=Debug \
      -DTP_FUZZ=ON -DBUILD_TESTING=OFF &&
  cmake --build build/fuzz -j "${JOBS:-$(nproc)}" --target fuzz; } >build/fuzz/build.log 2>&1 ||
    { cat build/fuzz/build.log; exit 1; }

if [ $# -eq 0 ]; then
    set -- $(ls fuzz/*_fuzz.cpp | sed 's|fuzz/\(.*\)_fuzz.cpp|\1|')
fi

# One target: fuzz for $secs seconds into the scratch corpus (the kept one is read
# only); with "merge", merge both down to a minimal set that replaces the kept one.
fuzz_one() {
    t=$1
    bin=build/fuzz/${t}_fuzz
    corpus=fuzz/corpus/$t
    scratch=build/fuzz/corpus/$t
    log=build/fuzz/$t.log
    dict=
    [ -f "fuzz/$t.dict" ] && dict=-dict=fuzz/$t.dict
    rc=0
    mkdir -p "$scratch"
    "$bin" $dict -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
        -print_final_stats=1 -artifact_prefix="fuzz/crashes/$t-" "$scratch" "$corpus" \
        >"$log" 2>&1 || rc=1
    if [ "$mode" = merge ]; then
        tmp=build/fuzz/$t.merge
        rm -rf "$tmp" && mkdir -p "$tmp"
        "$bin" -merge=1 -max_len=16384 "$tmp" "$corpus" "$scratch" >/dev/null 2>&1 &&
            rm -rf "$corpus" && mv "$tmp" "$corpus" && rm -rf "$scratch"
    fi
    return $rc
}

status=0
mkdir -p fuzz/crashes
for t in "$@"; do
    mkdir -p "fuzz/corpus/$t"
done
if [ "$mode" = check ]; then
    for t in "$@"; do
        echo "== $t: replaying corpus and crash files"
        bin=build/fuzz/${t}_fuzz
        "$bin" -runs=0 "fuzz/corpus/$t" >/dev/null 2>&1 || { echo "$t: corpus fails"; status=1; }
        for f in $(ls fuzz/crashes/"$t"-* 2>/dev/null || true); do
            "$bin" "$f" >/dev/null 2>&1 || { echo "$t: $f still fails"; status=1; }
        done
    done
    exit $status
fi

# The targets run side by side, one process each.
echo "fuzzing $* for $secs s each"
pids=
for t in "$@"; do
    fuzz_one "$t" &
    pids="$pids $!"
done
for p in $pids; do
    wait "$p" || status=1
done
for t in "$@"; do
    log=build/fuzz/$t.log
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    if grep -q '^SUMMARY\|deadly signal\|ERROR: libFuzzer' "$log"; then
        echo "$t: CRASH after ${execs:-?} runs, see $log and fuzz/crashes/"
        status=1
    else
        echo "$t: ${execs:-?} runs, no crash"
    fi
done
exit $status
