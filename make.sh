#!/bin/sh
# The first step on a bare machine, where there may be no make yet: installs what the
# target needs (as root; otherwise says what to install) and then runs make with it.
# Usage: sh make.sh play|test|deb|web|web-play [make arguments]
cd "$(dirname "$0")" || exit 1
case ${1-} in
    play | test | deb | web) sh scripts/deps.sh "$1" || exit 1 ;;
    web-play) sh scripts/deps.sh web || exit 1 ;;
    *) echo "usage: sh make.sh play|test|deb|web|web-play" >&2; exit 2 ;;
esac
exec make "$@"
