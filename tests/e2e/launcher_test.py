#!/usr/bin/env python3
"""The launcher as a player starts it, in tmux: `sh build/play ...` after make play, and
the launcher found by its name on PATH as once installed. Each option that asks for a
puzzle plays it in the player's folder, made from the delivered files, whatever folder
the player is in; the line after the game names the command that started it.

Usage: launcher_test.py LAUNCHER SOURCE_DIR [SCENARIO...]
Exit status 0 when all ran scenarios passed, 1 on a failure, 77 when none could run.
"""

import datetime
import os
import shlex
import shutil
import stat
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import e2e  # noqa: E402  the tmux games and their screens

LAUNCHER = None  # the make-play launcher, set by main
MONTHS = ["gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio", "agosto",
          "settembre", "ottobre", "novembre", "dicembre"]


def start(suite, name, args, installed=False):
    """The launcher with the player's HOME in the scratch folder, started from an empty
    folder of its own: as `sh LAUNCHER ARGS`, or (installed) as `tramaparole ARGS` from a
    folder on PATH."""
    g = suite.game(name)
    home = os.path.join(g.dir, "home")
    here = os.path.join(g.dir, "elsewhere")
    os.makedirs(home)
    os.makedirs(here)
    g.player = os.path.join(home, ".local", "share", "tramaparole")
    g.elsewhere = here
    env = "HOME=%s XDG_DATA_HOME=" % shlex.quote(home)
    if installed:
        games = os.path.join(g.dir, "games")
        os.makedirs(games)
        copy = os.path.join(games, "tramaparole")
        shutil.copy(LAUNCHER, copy)
        os.chmod(copy, os.stat(copy).st_mode | stat.S_IXUSR)
        env += " PATH=%s:%s" % (shlex.quote(games), shlex.quote(os.environ.get("PATH", "")))
        g.command = "tramaparole"
        g.args = " ".join(shlex.quote(a) for a in args)
        suite.binary = "/usr/bin/env"
        g.args = "tramaparole " + g.args
    else:
        # By a relative path, as make play starts it.
        g.command = "sh " + os.path.realpath(LAUNCHER)
        suite.binary = "/bin/sh"
        g.args = " ".join(shlex.quote(a) for a in [os.path.relpath(LAUNCHER, here)] + args)
    g.env = env
    g.prelude = "cd %s || exit 99\n" % shlex.quote(here)
    g.start()
    return g


def play_once(g):
    """A new game of the type the screen offers, left at once; back to the shell.
    The screen's text after the game."""
    s = e2e.to_search_type(g)
    row = next(r for r in range(5, 16, 2) if s.cell(r, 33).bg == 2)
    g.keys("Enter")
    g.wait_for("the settings screen", lambda s: s.has(17, 29, "<SPAZIO>"))
    g.keys("Space")
    g.wait_for("the play loop", lambda s: s.has(2, 50, "T R A M A P A R O L E") and
               s.has(5, 63, " " * 13) and g.info("#{cursor_flag}") == "1", timeout=10)
    e2e.leave_from_play(g)
    return row, "\n".join(g.screen().row(r) for r in range(1, 26))


def expect_player_folder(g):
    for name in sorted(os.listdir(os.path.join(g.suite.source, "data"))):
        e2e.expect(os.path.isfile(os.path.join(g.player, name)),
                   "%s delivered into the player's folder" % name)
    e2e.expect(os.listdir(g.elsewhere) == [], "nothing made where the player was: %r"
               % os.listdir(g.elsewhere))


def replay_line(text):
    lines = [l.strip() for l in text.split("\n") if l.startswith("Per rigiocarla: ")]
    e2e.expect(len(lines) == 1, "one line that replays the game:\n" + text)
    return lines[0][len("Per rigiocarla: "):]


def scenario_code(suite):
    """--partita CODE and --partita=CODE: the code's type comes up, and the line after the
    game gives the same code with the command that works here."""
    first = start(suite, "first", [])
    _, text = play_once(first)
    line = replay_line(text)
    e2e.expect(line.startswith(first.command + " --partita "), "the command: %r" % line)
    code = line.split()[-1]
    for n, args in enumerate((["--partita", code], ["--partita=" + code.lower()])):
        g = start(suite, "code%d" % n, args, installed=n == 1)
        _, text = play_once(g)
        e2e.expect(replay_line(text) == g.command + " --partita " + code,
                   "replayed by %r: %r" % (args, text))
        expect_player_folder(g)


def scenario_days(suite):
    """--oggi plays today's puzzle, --giorno a past day's; a day to come is refused."""
    today = datetime.date.today()
    for n, (args, day) in enumerate(((["--oggi"], today),
                                     (["--giorno", "2001-01-01"], datetime.date(2001, 1, 1)))):
        g = start(suite, "day%d" % n, args, installed=n == 0)
        _, text = play_once(g)
        first = "1\u00b0" if day.day == 1 else str(day.day)
        art = "dell'" if day.day in (8, 11) else "del "
        want = "partita %s%s %s %d, codice" % (art, first, MONTHS[day.month - 1], day.year)
        e2e.expect(want in text, "%r after %r:\n%s" % (want, args, text))
        e2e.expect(replay_line(text).startswith(g.command + " --partita "), text)
        expect_player_folder(g)
        # The day is counted: in the closing lines and in the player's file of days.
        e2e.expect("Giorni di fila: 1 \u00b7 giorni giocati: 1 \u00b7 migliore serie: 1" in text,
                   "the days played, after the game:\n" + text)
        with open(os.path.join(g.player, "giorni.dt"), "rb") as f:
            days = f.read()
        e2e.expect(days.startswith(b'"%s",' % day.isoformat().encode()) and
                   days.endswith(b"\r\n") and days.count(b"\n") == 1, "giorni.dt: %r" % days)
    g = start(suite, "future", ["--giorno", (today + datetime.timedelta(days=2)).isoformat()])
    e2e.expect(g.wait_exit() == 2, "a day to come: status %s" % g.status())
    e2e.expect("non \u00e8 ancora arrivato" in g.stderr(), "the reason: %r" % g.stderr())


def scenario_hostile_arguments(suite):
    """Arguments reach the game as they were typed, one word each: no word splitting, no
    expansion."""
    g = start(suite, "hostile", ["--partita", "$(touch pwned) *"])
    e2e.expect(g.wait_exit() == 2, "status %s" % g.status())
    e2e.expect("codice di partita non valido" in g.stderr(), "the reason: %r" % g.stderr())
    e2e.expect(not os.path.exists(os.path.join(g.player, "pwned")) and
               os.listdir(g.elsewhere) == [], "nothing run")


SCENARIOS = [scenario_code, scenario_days, scenario_hostile_arguments]


def main(argv):
    global LAUNCHER
    if len(argv) < 3:
        print(__doc__)
        return 2
    LAUNCHER = os.path.abspath(argv[1])
    if not os.path.isfile(LAUNCHER):
        print("no launcher at %s" % LAUNCHER)
        return 1
    # e2e.main wants a binary: the shell that runs the launcher.
    return e2e.main([argv[0], "/bin/sh"] + argv[2:], SCENARIOS, __doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
