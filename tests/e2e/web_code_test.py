#!/usr/bin/env python3
"""Puzzle codes in the page: #partita=CODICE and #oggi give the grids and words that the
terminal edition makes for the same code (tests/codice_grid.cpp prints those), cell by
cell; the file bar shows the code with a link to it; a bad code or a malformed address
is refused before the game draws anything, with a way to play without it; an address
changed while the game runs sets the next new game.

The scenario "terminal" plays a code in the terminal edition itself (tmux): the
search-type screen on the code's type, the same grid, and the code printed at the end
with the line that plays it again.

Usage: web_code_test.py WEB_DIR SOURCE_DIR CODICE_GRID [TERMINAL_BINARY] [SCENARIO...]
Exit status 0 when all ran scenarios passed, 1 on a failure, 77 when none could run.
"""

import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import e2e  # noqa: E402
import web_test as wt  # noqa: E402
from web_test import expect, has  # noqa: E402

FIXED_DAY = "2027-01-02"


def read_tables(grid):
    """The search types and the codes' limits, as the game has them (codice_grid --tables)."""
    return json.loads(subprocess.run([grid, "--tables"], check=True, capture_output=True,
                                     text=True).stdout)


def code_types(tables):
    """Codes of the terminal edition's making: one per reader of the word files, numbers,
    and the extreme seeds (the first and last tick of the day, the last day's puzzle)."""
    def first(test):
        return next(t["TIPO2"] for t in tables["types"] if test(t))

    return [(first(lambda t: t["reader"] == "none" and t["family"] == "words"), 0),
            (first(lambda t: t["reader"] == "latin1"), tables["clock_ticks"] - 1),
            (first(lambda t: t["family"] == "numbers"), tables["seeds"] - 1)]


def day_type(tables):
    """The type chosen with the keys for the day's puzzle: the last type of words."""
    return [t["TIPO2"] for t in tables["types"] if t["family"] == "words"][-1]


def native(suite, *args):
    out = subprocess.run([suite.grid] + list(args), check=True, capture_output=True,
                         text=True, encoding="cp437").stdout.split("\n")
    puzzles = []
    while len(out) >= 38:
        puzzles.append({"code": out[0], "grid": out[1:20], "words": out[20:38]})
        out = out[38:]
    return puzzles


def codes(suite):
    """The codes of code_types, with the check of the delivered word list."""
    out = []
    for t, seed in code_types(suite.tables):
        out.append(subprocess.run([suite.grid, "--code", str(t), str(seed)], check=True,
                                  capture_output=True, text=True).stdout.strip())
    return out


def open_at(p, fragment):
    p.d.get("about:blank")
    p.d.get(p.suite.url + fragment)
    p.wait_for("the page ready", lambda: p.js(
        "return document.body.classList.contains('ready')"), timeout=20)


def page_puzzle(v):
    g = ["".join(row) for row in wt.grid(v)]
    return g, sorted(w for w in wt.listed_words(v) if w == w.upper())


def highlighted_type(suite, v):
    """The type whose label is highlighted on the search-type screen, 0 for none."""
    for t in suite.tables["types"]:
        text = v["text"][t["row"] - 1]
        col = text.find(t["label"])
        if col >= 0 and v["bg"][t["row"] - 1][col] == 2:
            return t["TIPO2"]
    return 0


def play_to_grid(p, keys=()):
    wt.start_game(p)
    v = wt.to_search_type(p)
    return v, wt.to_play(p, keys=tuple(keys) + (wt.Keys.ENTER,))


def compare(want, v, label):
    grid, words = page_puzzle(v)
    for r in range(19):
        for c in range(17):
            expect(grid[r][c] == want["grid"][r][c], "%s: cell (%d,%d) is %r in the page, %r in"
                   " the terminal edition" % (label, r + 1, c + 1, grid[r][c],
                                              want["grid"][r][c]), v)
    expect(words == sorted(want["words"]), "%s: words %s, not %s" % (label, words,
                                                                     sorted(want["words"])), v)


def copy_link(p, link):
    """The control copies the link (this Chromium has no Web Share API)."""
    p.d.execute_cdp_cmd("Browser.grantPermissions", {
        "origin": p.suite.url.rstrip("/"),
        "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    p.d.find_element(wt.By.ID, "puzzle-link").click()
    said = p.wait_for("the link copied", lambda: p.js(
        "return document.querySelector('#puzzle [role=status]').textContent"))
    expect(said == "copiato", "after the click: %r" % said)
    copied = p.d.execute_async_script(
        "navigator.clipboard.readText().then(arguments[0], (e) => arguments[0]('' + e))")
    expect(copied.endswith(" " + link), "the clipboard holds %r" % copied)


def scenario_codes(suite):
    want = native(suite, *codes(suite))
    p = suite.page("codes")
    for n, puzzle in enumerate(want):
        code = puzzle["code"]
        open_at(p, "#partita=" + (code.lower() if n == 1 else code))
        v, played = play_to_grid(p)
        # The search-type screen came up on the code's type, as after choosing it.
        expect(highlighted_type(suite, v) == code_types(suite.tables)[n][0],
               "%s: the list starts on type %d" % (code, highlighted_type(suite, v)), v)
        compare(puzzle, played, code)
        shown = p.wait_for("the code in the file bar", lambda: p.js(
            "const a = document.getElementById('puzzle-link');"
            "return !document.getElementById('puzzle').hidden && a.textContent === arguments[0]"
            " && a.href", code))
        expect(shown.endswith("#partita=" + code), "the link %s" % shown)
        if n == 0:
            copy_link(p, shown)


def scenario_day(suite):
    chosen = day_type(suite.tables)
    want = native(suite, "--oggi", FIXED_DAY, str(chosen))[0]
    p = suite.page("day")
    open_at(p, "#oggi")
    p.js("window.tramaparole.today = arguments[0]", FIXED_DAY)
    wt.start_game(p)
    v = wt.to_search_type(p)
    steps = chosen - highlighted_type(suite, v)
    keys = [wt.Keys.DOWN if steps > 0 else wt.Keys.UP] * abs(steps)
    for k in keys:
        p.keys(k)
    p.wait_screen("type %d chosen" % chosen, lambda v: highlighted_type(suite, v) == chosen)
    played = wt.to_play(p)
    compare(want, played, "the puzzle of " + FIXED_DAY)
    p.wait_for("the day's code in the file bar", lambda: p.js(
        "return document.getElementById('puzzle-link').textContent === arguments[0]",
        want["code"]))
    # The result to share names the day and the type, and nothing of the grid.
    # (The game's own line, made in C++, for the time of play so far.)
    line = p.js("let s = ''; for (let q = Module._web_puzzle_info(); HEAPU8[q] !== 0; q++)"
                " s += String.fromCharCode(HEAPU8[q]);"
                " const result = s.split('\\t')[PUZZLE_INFO.indexOf('result')];"
                " return [...result].map((c) => CP437[c.charCodeAt(0)]).join('');")
    expect(line.startswith("TRAMAPAROLE 4.1 \u00b7 partita del 2 gennaio 2027, codice %s \u00b7"
                           " Parole francesi \u00b7 18 parole in " % want["code"]),
           "result line %r" % line)
    for w in want["words"]:
        expect(w not in line, "the result gives away %s" % w)
    # Left by the menu and the title's question: the code stays in the bar.
    p.keys(wt.Keys.ESCAPE)
    p.wait_screen("the question to leave the game", lambda v: any("(S/N)" in r for r in v["text"]))
    p.keys("s")
    p.wait_screen("the title screen", lambda v: has(v, 9, 30, "I S T R U Z I O N I:"))
    p.keys(wt.Keys.ESCAPE)
    p.wait_screen("the exit question", lambda v: has(v, 9, 8, "Esci al DOS (S/N)?"))
    p.keys("s")
    p.wait_for("the game ended", lambda: p.js("return document.body.classList.contains('ended')"),
               timeout=15)
    time.sleep(0.6)  # a poll of the bar after the end
    expect(p.js("return !document.getElementById('puzzle').hidden &&"
                " document.getElementById('puzzle-link').textContent") == want["code"],
           "the code should stay in the bar once the game has ended")
    # The day is counted: the days played in the bar, the file among the player's.
    days = p.js("return !document.getElementById('days').hidden &&"
                " document.getElementById('days').textContent")
    expect(days == "Giorni di fila: 1 \u00b7 giorni giocati: 1 \u00b7 migliore serie: 1",
           "the days played in the bar: %r" % days)
    stored = p.js("return Page.storedNames()")
    expect("giorni.dt" in stored, "giorni.dt stored: %r" % stored)


def scenario_bad_code(suite):
    """Refused before the game draws anything, in the page's words, with "Gioca senza
    codice" in place of "Gioca ancora": it plays with no address."""
    p = suite.page("bad")
    for fragment, said in (("#partita=OOOO-1111", "codice di partita non valido"),
                           ("#oggi&partita=ABCDEF-GHJKLM", "che non \u00e8 una partita"),
                           ("#partita", "si scrive #partita=CODICE, #oggi o #giorno=AAAA-MM-GG"),
                           ("#giorno=2027-01-03", "il giorno 3 gennaio 2027 non \u00e8 ancora"
                                                  " arrivato")):
        open_at(p, fragment)
        p.js("window.tramaparole.today = arguments[0]", FIXED_DAY)
        p.keys("x")
        message = p.wait_for("the refusal", lambda: p.js(
            "return document.body.classList.contains('ended') &&"
            " document.getElementById('message').textContent"))
        expect(said in message and "cartella" not in message, "%s: message %r" % (fragment,
                                                                                   message))
        ending = p.js("return document.getElementById('ending').textContent")
        expect("errore" not in ending, "%s: shown as a fault: %r" % (fragment, ending))
        v = p.view()
        expect(all(row.strip() == "" for row in v["text"]), "the game drew before refusing", v)
        expect(p.js("return document.getElementById('again').hidden &&"
                    " !document.getElementById('without').hidden"), "Gioca senza codice offered")
    p.d.find_element(wt.By.ID, "without").click()
    p.wait_for("the page without the address", lambda: p.js(
        "return location.hash === '' && document.body.classList.contains('ready')"), timeout=20)
    wt.start_game(p)
    wt.to_search_type(p)


def scenario_address_change(suite):
    """A new address in the same tab, while the game runs, sets the next new game; a
    malformed one says what is wrong and offers to play without it."""
    want = native(suite, *codes(suite))[1]
    p = suite.page("hash")
    open_at(p, "")
    wt.start_game(p)
    p.wait_screen("the intro", lambda v: has(v, 7, 29, "P  R  E  S  E  N  T  A"))
    p.js("location.hash = '#oggi&partita=' + arguments[0]", want["code"])
    said = p.wait_for("the refusal in the bar", lambda: p.js(
        "return !document.querySelector('#asked button').hidden &&"
        " document.querySelector('#asked [role=status]').textContent"))
    expect("che non \u00e8 una partita" in said, "said %r" % said)
    p.js("location.hash = '#partita=' + arguments[0]", want["code"])
    p.wait_for("the code taken", lambda: p.js(
        "return document.querySelector('#asked button').hidden &&"
        " document.querySelector('#asked [role=status]').textContent.includes('indirizzo')"))
    v = wt.to_search_type(p)
    expect(highlighted_type(suite, v) == code_types(suite.tables)[1][0], "the list starts on the code's type", v)
    compare(want, wt.to_play(p), want["code"])


def scenario_terminal(suite):
    if not suite.terminal:
        raise wt.Failure("no terminal edition to play (TERMINAL_BINARY and tmux)")
    code = subprocess.run([suite.grid, "--code", "2", "777777"], check=True,
                          capture_output=True, text=True).stdout.strip()
    want = native(suite, code)[0]
    g = suite.terminal.game("code")
    g.args = "--partita " + code.lower().replace("-", "")
    g.start()
    s = e2e.to_search_type(g)
    t = next(t for t in suite.tables["types"] if t["TIPO2"] == 2)
    e2e.expect_cell(s, t["row"], s.row(t["row"]).find(t["label"]) + 1, t["label"], fg=1, bg=2,
                    what="the code's type chosen")
    g.keys("Enter")
    g.wait_for("the settings screen", lambda s: s.has(17, 29, "<SPAZIO>"))
    g.keys("Space")
    s = g.wait_for("the play loop", lambda s: s.has(2, 50, "T R A M A P A R O L E") and
                   s.has(5, 63, " " * 13) and g.info("#{cursor_flag}") == "1", timeout=10)
    for r in range(19):
        row = "".join(s.cell(r + 3, 2 * c + 3).ch for c in range(17))
        expect(row == want["grid"][r], "grid row %d: %r in the terminal, %r made" % (
            r + 1, row, want["grid"][r]))
    e2e.leave_from_play(g)
    text = "\n".join(g.screen().row(r) for r in range(1, 26))
    expect("Ultima partita: Parole Inglesi, codice %s" % code in text and
           "Per rigiocarla: tramaparole --partita %s" % code in text,
           "the code and the line that replays it, after the game:\n" + text)


SCENARIOS = [scenario_codes, scenario_day, scenario_bad_code, scenario_address_change,
             scenario_terminal]


def main(argv):
    if len(argv) < 4:
        print(__doc__)
        return 2
    web, source, grid = argv[1], argv[2], argv[3]
    terminal = argv[4] if len(argv) > 4 and os.path.isfile(argv[4]) else None
    wanted = set(argv[4 + (1 if terminal else 0):])
    # Without the terminal edition, only the page's scenarios run, unless named; the
    # terminal's alone need no page.
    scenarios = [sc for sc in SCENARIOS if terminal or sc is not scenario_terminal or wanted]
    page = wanted != {"terminal"}
    return wt.run_suite(web, source, terminal, scenarios, wanted, page=page,
                        grid=os.path.abspath(grid), tables=read_tables(grid))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
