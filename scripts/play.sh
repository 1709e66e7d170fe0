#!/bin/sh
# Prepares the player's game folder from the delivered files (never overwriting
# what is there) and starts the game in it.
bin="$1"
data="$2"
dir="${XDG_DATA_HOME:-$HOME/.local/share}/tramaparole"
mkdir -p "$dir" || exit 1
for f in "$data"/*; do
    [ -f "$f" ] || continue
    [ -e "$dir/$(basename "$f")" ] || cp "$f" "$dir/"
done
cd "$dir" && exec "$bin"
