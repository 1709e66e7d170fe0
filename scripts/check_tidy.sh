#!/bin/sh
# Every C++ source, game, tests, benchmarks and fuzz targets, through the clang-tidy set
# of .clang-tidy. Fails on any finding and says how to put it right.
# Usage: scripts/check_tidy.sh [FILE...]   (no files: all of them; TIDY_JOBS=6 at a time;
#        only those changed since they were last found clean, TIDY_CACHE=0 for all)
#        scripts/check_tidy.sh --changed [BASE]   the sources and headers changed against
#        BASE (main), committed or not, new ones included
cd "$(dirname "$0")/.." || exit 2
jobs=${TIDY_JOBS:-6}
db=build/tidy
start=$(date +%s)

for tool in clang-tidy clang++ python3; do
    command -v $tool >/dev/null 2>&1 || {
        echo "$tool is missing: sh scripts/deps.sh test installs it"
        exit 2
    }
done
# A .clang-tidy that does not parse would quietly leave clang-tidy on its defaults.
if clang-tidy --dump-config 2>&1 >/dev/null | grep .; then
    echo ".clang-tidy does not parse"
    exit 2
fi

# A tree of its own, only configured: clang's own flags, the tests and fuzz targets on.
mkdir -p $db
cmake -S . -B $db -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
    -DTP_FUZZ=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >$db/configure.log 2>&1 || {
    cat $db/configure.log
    exit 2
}

if [ "${1-}" = --changed ]; then
    base=${2:-main}
    fork=$(git merge-base "$base" HEAD 2>/dev/null) || {
        echo "no branch $base to compare with: give the files, or another base"
        exit 2
    }
    files=$({
        git diff --name-only --diff-filter=d "$fork" -- '*.cpp' '*.h'
        git ls-files --others --exclude-standard -- '*.cpp' '*.h'
    } | sort -u | tr '\n' ' ')
    [ -n "$files" ] || {
        echo "tidy clean (no C++ file changed against $base)"
        exit 0
    }
elif [ $# -gt 0 ]; then
    files="$*"
else
    # Outside a git checkout (or one git will not read), every source but the build trees.
    files=$(git ls-files '*.cpp' 2>/dev/null)
    [ -n "$files" ] || files=$(find . -path ./build -prune -o -name '*.cpp' -print | sed 's|^\./||')
fi
[ -n "$files" ] || {
    echo "no C++ sources found"
    exit 2
}

# A source that no target compiles is checked with the flags of the tests, which see
# every folder; a header is read as a C++ header of its own.
python3 - "$db/compile_commands.json" $files <<'EOF' || exit 2
import json, os, sys
path, files = sys.argv[1], sys.argv[2:]
db = json.load(open(path))
known = {os.path.realpath(e["file"]) for e in db}
model = next(e for e in db if e["file"].endswith("_test.cpp"))
for f in files:
    full = os.path.realpath(f)
    if full not in known:
        arg = "-x c++-header " + full if full.endswith(".h") else full
        db.append({"directory": model["directory"], "file": full,
                   "command": model["command"].replace(model["file"], arg)})
json.dump(db, open(path, "w"), indent=1)
EOF

out=$db/findings
rm -rf $out
mkdir -p $out
# A file is checked again only when what clang-tidy reads of it changed since it was last
# found clean: its text and that of the headers of ours it includes (the whole chain), its
# flags, .clang-tidy and clang-tidy itself (build/tidy/clean; all files where there is
# none). TIDY_CACHE=0 checks every file given.
cache=$db/clean
todo=$(python3 - "$db/compile_commands.json" "$cache" "${TIDY_CACHE:-1}" $files <<'EOF'
import hashlib, json, os, re, subprocess, sys
path, cache, use, files = sys.argv[1], sys.argv[2], sys.argv[3] == "1", sys.argv[4:]
commands = {os.path.realpath(e["file"]): e["command"] for e in json.load(open(path))}
version = subprocess.run(["clang-tidy", "--version"], capture_output=True, text=True).stdout
common = hashlib.sha256((version + open(".clang-tidy").read()).encode()).hexdigest()
texts = {}


def text(f):
    if f not in texts:
        try:
            texts[f] = open(f, "rb").read()
        except OSError:
            texts[f] = b""
    return texts[f]


def key(f):
    h = hashlib.sha256((common + commands.get(os.path.realpath(f), "")).encode())
    seen, todo = set(), [f]
    while todo:
        g = todo.pop()
        if g in seen:
            continue
        seen.add(g)
        h.update(g.encode() + b"\0" + text(g) + b"\0")
        # From the top (the include roots mirror the folders) or beside the includer.
        for i in re.findall(rb'^\s*#\s*include\s*"([^"]+)"', text(g), re.M):
            i = i.decode()
            todo += [p for p in (i, os.path.join(os.path.dirname(g), i)) if os.path.isfile(p)][:1]
    return h.hexdigest()


clean = {}
if use and os.path.exists(cache):
    for line in open(cache):
        k, _, f = line.rstrip("\n").partition(" ")
        clean[f] = k
with open(cache + ".keys", "w") as out:
    for f in files:
        k = key(f)
        out.write("%s %s\n" % (k, f))
        if clean.get(f) != k:
            print(f)
EOF
) || exit 2
count=$(echo "$files" | wc -w)
files=$todo
# The path analyser costs four times the rest on a test's GoogleTest bodies and is kept
# for the code the game runs.
echo "$files" | tr ' ' '\n' | grep . | xargs -P "$jobs" -I{} sh -c '
    set -f
    f=$1 out=$2 db=$3
    case $f in
        *_test.cpp) extra=--checks=-clang-analyzer-* ;;
        *) extra= ;;
    esac
    log=$out/$(echo "$f" | tr / _).log
    clang-tidy -p "$db" --quiet $extra "$f" >"$log" 2>&1 || echo "$f" >>"$out/failed"
' sh {} $out $db

end=$(date +%s)
# What was found clean is remembered, with what was clean before and is still the same.
python3 - "$cache" "$out/failed" <<'EOF'
import os, sys
cache, failed = sys.argv[1], sys.argv[2]
bad = set(open(failed).read().split()) if os.path.exists(failed) else set()
clean = {}
if os.path.exists(cache):
    for line in open(cache):
        k, _, f = line.rstrip("\n").partition(" ")
        clean[f] = k
for line in open(cache + ".keys"):
    k, _, f = line.rstrip("\n").partition(" ")
    if f in bad:
        clean.pop(f, None)
    else:
        clean[f] = k
with open(cache + ".tmp", "w") as out:
    out.writelines("%s %s\n" % (k, f) for f, k in sorted(clean.items()))
os.replace(cache + ".tmp", cache)
EOF
checked=$(echo "$files" | wc -w)
if [ -s $out/failed ]; then
    # The findings without clang-tidy's own counts, each printed once (a header's
    # finding shows once for every source that includes it).
    cat $out/*.log | grep -vE '^[0-9]+ (warnings?|errors?) (generated|treated as errors)\.$' |
        grep -vE '^Suppressed [0-9]+ warnings|^Use -header-filter|^Error while processing' |
        sed -e "s|^$(pwd)/||" -e "s|^$db/include/[a-z_]*/||" |
        awk '/^[^ ].*: (error|warning|note): / { keep = !seen[$0]++ } keep'
    # A run that stopped without a finding (clang-tidy itself failed): its own words.
    for f in $(sort -u $out/failed); do
        log=$out/$(echo "$f" | tr / _).log
        grep -qE '^[^ ].*: (error|warning): ' "$log" || {
            echo "clang-tidy failed on $f:"
            tail -n 20 "$log"
        }
    done
    n=$(cat $out/*.log | grep -E '^[^ ].*: (error|warning): ' | sort -u | wc -l)
    echo
    echo "clang-tidy: $n findings in $(sort -u $out/failed | wc -l) of $count files ($((end - start)) s)."
    echo "Put the code right; the message names the check, and .clang-tidy says which checks"
    echo "are on and why some are off. Many checks offer a fix:"
    echo "  clang-tidy -p $db --fix FILE    (then clang-format -i FILE)"
    echo "Where a finding is wrong, silence that one line and say why on it:"
    echo "  ...;  // NOLINT(check-name): the reason"
    echo "One file again: scripts/check_tidy.sh FILE"
    exit 1
fi
echo "tidy clean ($count files, $checked of them checked again, $((end - start)) s)"
