#!/usr/bin/env python3
"""The browser test reads the goldens and their masks as the C++ does: tests/golden_read.cpp
prints every golden's cells, cursor and mask, and what differs from three screens under the
mask; golden.py must give the same lines.

Usage: golden_agree_test.py GOLDEN_READ GOLDENS_DIR"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import golden  # noqa: E402


def shifted(cells, cursor, capitals):
    """The golden's screen with each capital the next one (Z the A), or each background."""
    out = []
    for row in cells:
        new = []
        for ch, fg, bg, blink in row:
            if capitals and "A" <= ch <= "Z":
                ch = "A" if ch == "Z" else chr(ord(ch) + 1)
            if not capitals:
                bg = (bg + 1) % 8
            new.append((ch, fg, bg, blink))
        out.append(new)
    return golden.view_of(out, cursor)


def lines(goldens):
    names = sorted(f[:-4] for f in os.listdir(goldens) if f.endswith(".txt"))
    read = {n: golden.read(os.path.join(goldens, n + ".txt")) for n in names}
    out = []
    for i, name in enumerate(names):
        (cells, cursor), mask = read[name]
        out.append("golden " + name)
        for r, row in enumerate(cells):
            for c, (ch, fg, bg, blink) in enumerate(row):
                out.append("%d %d %d %d %d %d" % (r + 1, c + 1, ord(ch), fg, bg, int(blink)))
        out.append("cursor %d %d %d" % (cursor[0], cursor[1], int(cursor[2])))
        for kind in ("time", "letters"):
            out += ["%s %d %d %d %d" % ((kind,) + a) for a in mask[kind]]
        path = os.path.join(goldens, name + ".txt")
        following = read[names[(i + 1) % len(names)]][0]
        for what, view in (("next", golden.view_of(*following)),
                           ("capitals", shifted(cells, cursor, True)),
                           ("backgrounds", shifted(cells, cursor, False))):
            out.append("diff " + what)
            out += [d.split(":")[0] for d in golden.diff(view, path)]
    return out


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    cpp = subprocess.run([argv[1], argv[2]], check=True, capture_output=True,
                         text=True).stdout.split("\n")[:-1]
    python = lines(argv[2])
    for n, (a, b) in enumerate(zip(cpp, python), 1):
        if a != b:
            print("line %d: the C++ reads %r, the Python %r" % (n, a, b))
            return 1
    if len(cpp) != len(python):
        print("the C++ gives %d lines, the Python %d" % (len(cpp), len(python)))
        return 1
    diffs = sum(1 for line in cpp if line.startswith(("row ", "cursor:")))
    print("the goldens read alike: %d lines, %d cells differing in the comparisons"
          % (len(cpp), diffs))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
