#!/usr/bin/env python3
"""Two games of the real binary in one game folder, each in a terminal (tmux) of its
own, as two players on one machine play them: both records reach the top ten.

Usage: two_games_test.py BINARY SOURCE_DIR [SCENARIO...]
Exit status 0 when all ran scenarios passed, 1 on a failure, 77 when none could run.
"""

import fcntl
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import e2e  # noqa: E402  the tmux games, their screens, the saved game of one word left


def to_name_entry(games):
    """The saved game of one word left resumed and finished in each game, side by side,
    up to the top ten's name entry."""
    games[0].put_file("salva.dt", e2e.saved_game_one_word_left())
    games[0].put_file("contr.dt", b"1\r\n")
    for g in games:
        g.start()
    for g in games:
        e2e.to_title(g)
        g.keys("p")
    for g in games:
        g.wait_for("the settings screen", lambda s: s.has(17, 29, "<SPAZIO>"))
        g.keys("Space")
    for g in games:
        g.wait_for("the play loop", lambda s: s.has(5, 63, " " * 13) and
                   g.info("#{cursor_flag}") == "1", timeout=10)
        e2e.select_last_word(g)
    for g in games:
        g.wait_for("the play-again question",
                   lambda s: s.has(7, 42, "******* Giochi Ancora? (S/N) *******"), timeout=15)
        g.keys("n")
    for g in games:
        g.wait_for("the name entry", lambda s: s.has(18, 30, "Inserisci il tuo nome:"))


def scenario_two_terminals_one_folder(suite):
    """Both games reach the name entry with the table as it was; a name typed in one,
    then in the other: the second table holds both records, on its screen and in
    tempo.max."""
    a = suite.game("two-a")
    b = suite.game("two-b")
    b.folder = a.folder
    to_name_entry([a, b])
    before = sorted(os.listdir(a.folder))
    a.keys("A", "n", "n", "a", "Enter")
    a.wait_for("the first table", lambda s: s.has(5, 17, " 1\u00b0 Anna"))
    a.keys("x")
    e2e.expect(a.wait_exit(timeout=15) == 0, "the first game's exit status")
    b.keys("B", "r", "u", "n", "o", "Enter")
    s = b.wait_for("the second table", lambda s: any(s.has(r, 21, "Bruno") for r in (5, 6)))
    names = sorted(s.text(r, 21, 5) for r in (5, 6))
    e2e.expect(names == ["Anna.", "Bruno"], "both names on the screen: %r" % names, s)
    rec = b.file("tempo.max").split(b"\r\n")
    e2e.expect(len(rec) == 11 and rec[10] == b"", "ten records: %r" % rec)
    e2e.expect(sorted(r.split(b",")[0] for r in rec[:2]) == [b'"Anna"', b'"Bruno"'],
               "both records stored: %r" % rec[:3])
    e2e.expect(all(r.startswith(b'"--------------"') for r in rec[2:10]),
               "the rest placeholders: %r" % rec)
    b.keys("x")
    e2e.expect(b.wait_exit(timeout=15) == 0, "the second game's exit status")
    # The lock leaves nothing in the folder.
    after = sorted(os.listdir(a.folder))
    e2e.expect(after == before, "the folder's files: %r, not %r" % (after, before))


NOTICE = "Un'altra partita sta scrivendo i record: attendo... (Esc: rinuncio)"


def scenario_lock_held_by_another_process(suite):
    """Another process holds the folder's lock and keeps it (anyone who may read the
    folder can): after a second the name entry says so, a key typed meanwhile is
    dropped, Esc gives up and says the record is not stored, and the next key goes on
    to the farewell. tempo.max stays as it was."""
    g = suite.game("held")
    to_name_entry([g])
    before = g.file("tempo.max")
    fd = os.open(g.folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        g.keys("A", "n", "n", "a", "Enter")
        g.wait_for("the wait said", lambda s: s.has(25, 7, NOTICE), timeout=5)
        g.keys("q")
        g.keys("Escape")
        g.wait_for("given up", lambda s: s.has(25, 31, "Record non salvato."), timeout=5)
        e2e.expect(g.file("tempo.max") == before, "nothing stored")
        g.keys("x")
        e2e.expect(g.wait_exit(timeout=15) == 0, "the game's exit status")
    finally:
        os.close(fd)


SCENARIOS = [scenario_two_terminals_one_folder, scenario_lock_held_by_another_process]


if __name__ == "__main__":
    sys.exit(e2e.main(sys.argv, SCENARIOS, __doc__))
