#!/bin/sh
# Every C++ source in the house style of .clang-format: the tracked ones and the new ones
# not yet added (ignored files aside), several at a time (FORMAT_JOBS, 4 by default).
# Lists the files that differ and fails; `clang-format -i FILE` puts one right.
cd "$(dirname "$0")/.." || exit 2
jobs=${FORMAT_JOBS:-4}
# Outside a git checkout (or one git will not read), every source but the build trees.
files=$(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' 2>/dev/null)
[ -n "$files" ] || files=$(find . -path ./build -prune -o -name '*.cpp' -print -o -name '*.h' -print |
    sed 's|^\./||')
[ -n "$files" ] || {
    echo "no C++ sources found"
    exit 2
}
# A file listed but gone (deleted, not yet committed) has nothing to check.
bad=$(for f in $files; do [ -f "$f" ] && printf '%s\n' "$f"; done |
    xargs -P "$jobs" -n 8 sh -c 'for f; do
        clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "  $f"
    done' sh | sort)
if [ -n "$bad" ]; then
    echo "not formatted (clang-format -i puts them right):"
    echo "$bad"
    exit 1
fi
echo "format clean"
