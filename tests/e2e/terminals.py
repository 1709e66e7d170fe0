#!/usr/bin/env python3
"""The game on terminals that are not UTF-8 colour ones, in tmux.

A Latin-1 locale: the frames come in the terminal's line-drawing set and no byte of
the C1 range (0x80-0x9F) reaches the terminal. TERM=vt100, without colours: found
grid cells and found list entries look different from the others.

Usage: terminals.py BINARY SOURCE_DIR [SCENARIO...]
Exit status 0 when all ran scenarios passed, 1 on a failure, 77 when none could run
(no tmux, or no way to make a Latin-1 locale).
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import expect  # noqa: E402

LATIN1 = "it_IT.ISO-8859-1"


def latin1_locale(folder):
    """Builds the Latin-1 Italian locale into folder (for LOCPATH); False when the
    locale sources or localedef are missing."""
    if shutil.which("localedef") is None or shutil.which("locale") is None:
        return False
    subprocess.run(["localedef", "-i", "it_IT", "-f", "ISO-8859-1", os.path.join(folder, LATIN1)],
                   capture_output=True)
    env = dict(os.environ, LOCPATH=folder, LC_ALL=LATIN1)
    r = subprocess.run(["locale", "charmap"], env=env, capture_output=True, text=True)
    return r.stdout.strip() == "ISO-8859-1"


def charset_rows(g):
    """The pane as rows of (character, in the line-drawing set) pairs."""
    text = g.tmux("capture-pane", "-p", "-e", "-t", "e2e")
    rows, acs = [], False
    # The set carries on from one line to the next, as the attributes do.
    for line in text.split("\n")[:e2e.ROWS]:
        line = re.sub(r"\x1b\[[0-9;:]*[@-~]|\x1b[()][0-9A-B]", "", line)
        row = []
        for ch in line:
            if ch in "\x0e\x0f":
                acs = ch == "\x0e"
            else:
                row.append((ch, acs))
        rows.append(row)
    return rows


def to_title_plain(g):
    """The title screen, without relying on colours to see the intro animate, nor
    on a capture free of character set switches."""
    g.wait_for("the intro screen", e2e.intro_visible)
    time.sleep(1.0)  # the intro's tune
    g.keys("Right")
    g.wait_for("the title screen", lambda s: "I S T R U Z I O N I:" in
               "".join(ch for ch, _ in charset_rows(g)[8]))
    return g.screen()


def scenario_latin1(suite):
    """Frames in line drawing, no C1 bytes, and the farewell left behind."""
    g = suite.game("latin1")
    g.env = "LOCPATH='%s' LANG=%s LC_ALL=%s" % (suite.locales, LATIN1, LATIN1)
    # The game starts once the pane's output is being recorded.
    raw = os.path.join(g.dir, "raw.bin")
    g.prelude = "sleep 0.5\n"
    g.start()
    g.tmux("pipe-pane", "-o", "-t", "e2e", "cat >> '%s'" % raw)
    s = to_title_plain(g)
    # Double-line frames drawn with the terminal's line-drawing set (VT100 letters).
    rows = charset_rows(g)
    for row, col, ch in [(1, 1, "l"), (1, 80, "k"), (23, 1, "m"), (23, 80, "j"), (2, 6, "l")]:
        expect(rows[row - 1][col - 1] == (ch, True),
               "corner at %d,%d: %r" % (row, col, rows[row - 1][col - 1]), s)
    expect(rows[0][1:79] == [("q", True)] * 78, "top edge in line drawing", s)
    expect(all(rows[r][0] == ("x", True) for r in range(1, 22)), "left edge in line drawing", s)
    expect(rows[8][29] == ("I", False), "text outside the line-drawing set", s)
    g.keys("Escape")
    g.wait_for("the exit question", lambda s: "S/N" in g.tmux("capture-pane", "-p", "-t", "e2e"))
    g.keys("s")
    st = g.wait_exit(timeout=10)
    expect(st == 0, "exit status %s after the farewell" % st)
    g.expect_restored()
    time.sleep(0.2)
    with open(raw, "rb") as f:
        data = f.read()
    expect(len(data) > 1000, "only %d bytes recorded from the game" % len(data))
    c1 = sorted({b for b in data if 0x80 <= b <= 0x9F})
    expect(not c1, "C1 bytes reached the terminal: %s" % ", ".join("0x%02X" % b for b in c1))
    expect(b"\x1b(0" in data or b"\x0e" in data, "the line-drawing set was never selected")
    farewell = g.screen()
    expect(not farewell.blank(), "the farewell should stay in the terminal", farewell)


def scenario_vt100(suite):
    """No colours: found cells and found list entries stand out by their attributes."""
    g = suite.game("vt100")
    g.env = "TERM=vt100"
    e2e.resume_saved_game(g, to_title_plain)
    last = e2e.WORDS[17]
    s = g.wait_for("the play loop", lambda s: s.has(2, 50, "T R A M A P A R O L E") and
                   s.has(5, 63, " " * 13) and any(last in s.row(r) for r in range(8, 23)),
                   timeout=10)
    raw = g.tmux("capture-pane", "-p", "-e", "-t", "e2e")
    expect(not any("\x1b[%dm" % n in raw for n in list(range(31, 38)) + list(range(41, 48))),
           "colours sent to a terminal without them", s)
    # The grid: row 1 holds the word still hidden, the rows below the found ones.
    plain, found = s.cell(3, 5), s.cell(4, 3)
    expect(plain.look() != found.look(),
           "found cell %r looks like a plain one %r" % (found, plain), s)
    # The list: CASA found, the last word not.
    row = next(r for r in range(8, 23) if last in s.row(r))
    hidden = s.cell(row, s.row(row).index(last) + 1)
    crossed = s.cell(11, 44)
    expect(s.text(11, 44, 4) == "CASA", "CASA in the list", s)
    expect(crossed.look() != hidden.look(),
           "found entry %r looks like the one left %r" % (crossed, hidden), s)
    # vt100 has bold, underline, blink and reverse, and no dim.
    used = set().union(*(c.attrs for row in s.grid for c in row))
    expect("dim" not in used, "dim sent to a terminal without it", s)
    g.keys("C-c")
    g.wait_exit(timeout=5)
    g.expect_restored()


SCENARIOS = [scenario_latin1, scenario_vt100]


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    if shutil.which("tmux") is None:
        print("SKIPPED: tmux is not installed")
        return e2e.SKIP
    suite = e2e.Suite(argv[1], argv[2])
    suite.locales = tempfile.mkdtemp(prefix="tp-locales-")
    try:
        have_latin1 = latin1_locale(suite.locales)
        scenarios = SCENARIOS
        if not have_latin1:
            print("SKIP latin1: no Latin-1 locale can be made here (localedef, locales)")
            scenarios = [scenario_vt100]
        # Asked for the Latin-1 case alone where it cannot run: skipped, not passed.
        passed, failed = e2e.run_scenarios(suite, scenarios, set(argv[3:]))
    finally:
        shutil.rmtree(suite.locales, ignore_errors=True)
    if failed:
        return 1
    return e2e.SKIP if passed == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
