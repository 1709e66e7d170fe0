#!/bin/sh
# Every C++ source in the house style of .clang-format. Lists the files that differ and
# fails; `clang-format -i FILE` puts one right.
cd "$(dirname "$0")/.."
# Outside a git checkout (or one git will not read), every source but the build trees.
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null)
[ -n "$files" ] || files=$(find . -path ./build -prune -o -name '*.cpp' -print -o -name '*.h' -print |
    sed 's|^\./||')
[ -n "$files" ] || {
    echo "no C++ sources found"
    exit 2
}
bad=""
for f in $files; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad="$bad
  $f"
done
if [ -n "$bad" ]; then
    echo "not formatted (clang-format -i puts them right):$bad"
    exit 1
fi
echo "format clean"
