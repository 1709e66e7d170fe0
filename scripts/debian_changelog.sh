#!/bin/sh
# The package's changelog in Debian's format, made from NEWS, on standard output.
# Usage: debian_changelog.sh NEWS PACKAGE MAINTAINER SECONDS
# Every release in NEWS (a version line underlined with dashes, then items that start
# with "- ") becomes one entry, newest first as in NEWS, each item a "  * " paragraph
# wrapped at 78 columns, signed by MAINTAINER at SECONDS since 1970 (the time of the
# last commit, so that the same source makes the same package).
[ $# -eq 4 ] || { echo "usage: $0 NEWS PACKAGE MAINTAINER SECONDS" >&2; exit 2; }
date=$(LC_ALL=C date -u -R -d "@$4") || exit 1
exec awk -v package="$2" -v maintainer="$3" -v date="$date" '
function flush_item(   n, words, i, line) {
    if (item == "") return
    n = split(item, words, /[ \t]+/)
    line = "  *"
    for (i = 1; i <= n; i++) {
        if (length(line) + 1 + length(words[i]) > 78 && line != "   ") {
            print line
            line = "   "
        }
        line = line " " words[i]
    }
    print line
    item = ""
}
function flush_entry() {
    flush_item()
    if (version != "") printf "\n -- %s  %s\n", maintainer, date
}
{ lines[NR] = $0 }
END {
    for (i = 1; i <= NR; i++) {
        line = lines[i]
        if (line ~ /^[0-9][0-9A-Za-z.+~]*$/ && lines[i + 1] ~ /^-+$/) {
            flush_entry()
            if (version != "") print ""
            version = line
            printf "%s (%s) unstable; urgency=medium\n\n", package, version
            i++
        } else if (version == "") {
            # the title above the first release
        } else if (line ~ /^- /) {
            flush_item()
            item = substr(line, 3)
        } else if (line ~ /^[ \t]+[^ \t]/ && item != "") {
            sub(/^[ \t]+/, "", line)
            item = item " " line
        } else if (line !~ /^[ \t]*$/) {
            printf "%s:%d: neither an item nor the rest of one: %s\n", FILENAME, i, line \
                > "/dev/stderr"
            exit 1
        }
    }
    flush_entry()
    if (version == "") {
        print FILENAME ": no release in it" > "/dev/stderr"
        exit 1
    }
}' "$1"
