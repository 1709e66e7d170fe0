#!/usr/bin/env python3
"""Two tabs of the web edition on one address, in one headless Chromium: they share
the browser's storage, as two terminals share a game folder. Both games reach the top
ten's name entry; a name typed in one tab, then in the other: both records stay.

Usage: web_tabs_test.py WEB_DIR SOURCE_DIR [SCENARIO...]
Exit status 0 when all ran scenarios passed, 1 on a failure, 77 when none could run.
"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import e2e  # noqa: E402  the saved game of one word left
import web_test as web  # noqa: E402  the browser, the page, its screens
from web_test import expect, has  # noqa: E402


def records(p):
    """tempo.max as stored, one entry a line."""
    return p.files().get("tempo.max", "").split("\r\n")


NOTICE = "Un'altra partita sta scrivendo i record: attendo... (Esc: rinuncio)"


def to_name_entry(p):
    """The saved game of one word left resumed, finished, and "n" to play again."""
    web.start_game(p)
    p.wait_screen("the intro", lambda v: has(v, 7, 29, "P  R  E  S  E  N  T  A"))
    p.keys("x")
    p.wait_screen("the title", lambda v: has(v, 9, 30, "I S T R U Z I O N I:"))
    p.keys("p")
    p.wait_screen("the settings screen", lambda v: has(v, 17, 29, "<SPAZIO>"))
    p.keys(" ")
    p.wait_screen("the play loop", lambda v: has(v, 2, 50, "T R A M A P A R O L E") and
                  has(v, 5, 63, " " * 13) and v["cursor"]["visible"], timeout=15)
    p.keys(web.Keys.ARROW_RIGHT)
    p.wait_screen("the cursor on the word", lambda v: v["cursor"]["col"] == 5)
    p.keys(*[web.Keys.ENTER] * len(e2e.WORDS[17]))
    p.wait_screen("the letters selected", lambda v: v["cursor"]["col"] == 29)
    p.keys(" ")
    p.wait_screen("the play-again question", lambda v: has(
        v, 7, 42, "******* Giochi Ancora? (S/N) *******"), timeout=20)
    p.keys("n")
    p.wait_screen("the name entry", lambda v: has(v, 18, 30, "Inserisci il tuo nome:"))


def scenario_lock_given_up(suite):
    """Another tab holds the table's lock and never lets go (a frozen tab): the wait
    says so after a second, Esc gives it up, the page says the record is not stored,
    and the next key goes on to the farewell; the table stays as it was."""
    p = suite.page("given-up")
    p.load()
    p.put_file("salva.dt", e2e.saved_game_one_word_left())
    p.put_file("contr.dt", b"1\r\n")
    to_name_entry(p)
    before = p.files().get("tempo.max")
    p.js("navigator.locks.request('tramaparole/tempo.max', () => new Promise(() => {}));"
         " window.held = true;")
    p.keys(*"Anna", web.Keys.ENTER)
    p.wait_screen("the wait said", lambda v: has(v, 25, 7, NOTICE), timeout=5)
    p.keys(web.Keys.ESCAPE)
    p.wait_screen("given up", lambda v: has(v, 25, 31, "Record non salvato."))
    expect(p.files().get("tempo.max") == before, "nothing stored")
    p.keys("x")
    p.wait_for("the end", lambda: p.js("return document.body.classList.contains('ended')"))


def scenario_two_tabs(suite):
    """Each tab resumes the saved game of one word left and finishes it. The name typed
    in the first tab while the second holds the table's lock (and stores a record
    there): the first waits, then inserts into that table. The name typed in the
    second, where the browser has no locks to give: the stored table holds all three
    records, and its screen shows them."""
    p = suite.page("tabs")
    p.load()
    p.put_file("salva.dt", e2e.saved_game_one_word_left())
    p.put_file("contr.dt", b"1\r\n")
    tabs = [p.d.current_window_handle]
    p.d.switch_to.new_window("tab")
    p.load()
    tabs.append(p.d.current_window_handle)
    # Side by side, as far as each tab can go on its own while the other has the keys.
    for tab in tabs:
        p.d.switch_to.window(tab)
        web.start_game(p)
        p.wait_screen("the intro", lambda v: has(v, 7, 29, "P  R  E  S  E  N  T  A"))
        p.keys("x")
        p.wait_screen("the title", lambda v: has(v, 9, 30, "I S T R U Z I O N I:"))
        p.keys("p")
        p.wait_screen("the settings screen", lambda v: has(v, 17, 29, "<SPAZIO>"))
        p.keys(" ")
    for tab in tabs:
        p.d.switch_to.window(tab)
        p.wait_screen("the play loop", lambda v: has(v, 2, 50, "T R A M A P A R O L E") and
                      has(v, 5, 63, " " * 13) and
                      v["cursor"]["visible"], timeout=15)
        # The last word left, on the first grid row from the cursor's right: one Enter
        # a letter (each moves on), then Space.
        p.keys(web.Keys.ARROW_RIGHT)
        p.wait_screen("the cursor on the word", lambda v: v["cursor"]["col"] == 5)
        p.keys(*[web.Keys.ENTER] * len(e2e.WORDS[17]))
        p.wait_screen("the letters selected", lambda v: v["cursor"]["col"] == 29)
        p.keys(" ")
    for tab in tabs:
        p.d.switch_to.window(tab)
        p.wait_screen("the play-again question", lambda v: has(
            v, 7, 42, "******* Giochi Ancora? (S/N) *******"), timeout=20)
        p.keys("n")
        p.wait_screen("the name entry", lambda v: has(v, 18, 30, "Inserisci il tuo nome:"))
    # The second tab takes the table's lock, as a tab does while it writes its record.
    p.d.switch_to.window(tabs[1])
    p.js("navigator.locks.request('tramaparole/tempo.max', () => new Promise((r) => {"
         " window.letGo = r; }));")
    p.wait_for("the lock held", lambda: p.js("return !!window.letGo"))
    # The first tab's name: it waits for the lock, its record not yet written.
    p.d.switch_to.window(tabs[0])
    p.keys(*"Anna", web.Keys.ENTER)
    p.wait_screen("the field emptied", lambda v: has(v, 20, 30, "." * 22))
    # After a second the wait says so; a key typed meanwhile is dropped.
    v = p.wait_screen("the wait said", lambda v: has(v, 25, 7, NOTICE), timeout=5)
    p.keys("x")
    expect(not any("Anna" in t for t in v["text"][4:14]), "written under a held lock", v)
    expect("Anna" not in p.files().get("tempo.max", ""), "stored under a held lock: %r"
           % records(p))
    # The holder stores its record and lets go: the first tab's goes into that table.
    p.d.switch_to.window(tabs[1])
    carla = ['"Carla","0001"'] + ['"--------------","9999"'] * 9
    p.put_file("tempo.max", ("\r\n".join(carla) + "\r\n").encode())
    p.js("window.letGo();")
    p.d.switch_to.window(tabs[0])
    p.wait_screen("the first table", lambda v: has(v, 6, 21, "Anna") and
                  not has(v, 25, 7, NOTICE))
    time.sleep(0.3)
    expect(has(p.view(), 6, 21, "Anna"), "the key typed in the wait closed the table", p.view())
    # The second tab's name, in a browser without the Web Locks API: written at once,
    # into the table as stored.
    p.d.switch_to.window(tabs[1])
    p.js("Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined });")
    expect(p.js("return navigator.locks === undefined"), "the Web Locks API taken away")
    p.keys(*"Bruno", web.Keys.ENTER)
    v = p.wait_screen("the second table", lambda v: any(has(v, r, 21, "Bruno") for r in (6, 7)))
    shown = sorted(v["text"][r - 1][20:25] for r in (5, 6, 7))
    expect(shown == ["Anna.", "Bruno", "Carla"], "three names in the second table: %r" % shown,
           v)
    stored = records(p)
    expect(len(stored) == 11 and stored[10] == "", "ten records: %r" % stored)
    expect(stored[0] == '"Carla","0001"' and
           sorted(r.split(",")[0] for r in stored[1:3]) == ['"Anna"', '"Bruno"'],
           "the three records stored: %r" % stored[:4])
    expect(all(r.startswith('"--------------"') for r in stored[3:10]),
           "the rest placeholders: %r" % stored)
    severe = [e["message"] for e in p.d.get_log("browser") if e["level"] == "SEVERE"]
    expect(severe == [], "errors in the page: %r" % severe)


SCENARIOS = [scenario_two_tabs, scenario_lock_given_up]


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    return web.run_suite(argv[1], argv[2], None, SCENARIOS, set(argv[3:]))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
