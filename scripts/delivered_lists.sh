#!/bin/sh
# Adds the checksums of the word lists in data/ to scripts/delivered_lists.sha256: the
# lists a release delivered, which the launcher replaces in a player's folder with a later
# release's as long as the player has not changed them. Run it whenever data/parole*.dt
# change; earlier checksums stay. With --check it only says whether any are missing.
set -eu
cd "$(dirname "$0")/.."
known=scripts/delivered_lists.sha256
missing=0
for f in data/parole*.dt; do
    line="$(sha256sum <"$f" | cut -d' ' -f1)  ${f#data/}"
    grep -qsxF "$line" "$known" && continue
    if [ "${1-}" = --check ]; then
        echo "$f is not among the delivered word lists: run sh scripts/delivered_lists.sh"
        missing=1
    else
        echo "$line" >>"$known"
    fi
done
exit $missing
