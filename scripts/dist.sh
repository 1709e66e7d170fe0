#!/bin/sh
# The release tarball, tramaparole-VERSION.tar.gz in the build folder, from the last
# commit: what builds and tests the game, in the order, dates (the commit's), owner
# (root) and modes (0644, 0755) git gives, gzip without a name or time, so that the same
# commit always makes the same bytes. What .gitattributes marks export-ignore stays
# out (the kept fuzz corpus, CI's script). Prints the tarball's SHA-256.
# Usage: scripts/dist.sh [OUT_DIR]   (default build/)
set -eu
cd "$(dirname "$0")/.."
out=${1:-build}
version=$(sed -n 's/^project(tramaparole VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
# Only a git checkout has a commit to make it from (an unpacked tarball is one already).
{ command -v git >/dev/null 2>&1 && git rev-parse --verify -q HEAD >/dev/null 2>&1; } ||
    { echo "no commit to make the release from (make dist needs a git checkout and git)" >&2; exit 1; }
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "note: changes not committed are not in the tarball (it is made from HEAD)" >&2
fi
name=tramaparole-$version
mkdir -p "$out"
tmp=$out/.$name.tar.gz.tmp
git -c tar.umask=0022 archive --format=tar --prefix="$name/" HEAD | gzip -9n >"$tmp"
mv -f "$tmp" "$out/$name.tar.gz"
cd "$out" && sha256sum "$name.tar.gz"
