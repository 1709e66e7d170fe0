#!/usr/bin/env python3
"""The keyboard, the mouse, signals and suspension, in a real terminal.

Each scenario runs the game binary in a tmux server of its own, as e2e.py does:
a word played with the mouse (raw SGR reports, as a terminal sends them), mouse
reporting switched off on every way out, Ctrl+Z and fg, a stray SIGALRM, SIGTERM
while the terminal does not read, a sound device whose reader goes away or that
never opens, a held key, a burst of keys in one write, a click past column 255, and
mouse reports with the mouse off. Every fatal signal is in signal_test.py.

Usage: input_test.py BINARY SOURCE_DIR [SCENARIO...]
Exit status 0 when all ran scenarios passed, 1 on a failure, 77 when none could run.
"""

import os
import shutil
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import Failure, expect, expect_cell, ROWS, COLS  # noqa: E402

# The sanitizers of the test build would answer the crash signals themselves.
ASAN = "detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0"


class Game(e2e.Game):
    """A game whose pane runs bash with job control, so Ctrl+Z stops the game and
    the script can continue it with fg when the test says so."""

    args = ""
    asound_extra = None  # a default sound device of the scenario's own

    def start(self):
        with open(self.conf, "w") as f:
            f.write('set -g default-terminal "%s"\n' % e2e.terminfo_name())
            f.write("set -g remain-on-exit on\nset -g status off\nset -g history-limit 200\n")
        asound = os.path.join(self.dir, "asound.conf")
        with open(asound, "w") as f:
            if self.asound_extra:
                f.write(self.asound_extra)
            else:
                f.write('pcm.!default {\n  type file\n  slave.pcm "e2enull"\n'
                        '  file "%s"\n  format "wav"\n}\npcm.e2enull {\n  type null\n}\n'
                        % self.sound)
        d = self.dir
        run = os.path.join(d, "run.sh")
        with open(run, "w") as f:
            f.write("set -m\nulimit -c 0\ntrap '' INT\n"
                    "before=$(stty -g)\n"
                    "cd '%s' || exit 99\n"
                    "LANG=C.UTF-8 LC_ALL=C.UTF-8 ALSA_CONFIG_PATH='%s' ASAN_OPTIONS=%s "
                    "'%s' %s 2>'%s/stderr.txt'\n"
                    "st=$?\n"
                    "while [ $st = 148 ]; do\n"
                    "  [ \"$before\" = \"$(stty -g)\" ] && echo > '%s/tty-same-stopped'\n"
                    "  echo > '%s/stopped'\n"
                    "  while [ ! -e '%s/go' ]; do sleep 0.05; done\n"
                    "  rm -f '%s/go' '%s/stopped'\n"
                    "  fg >/dev/null\n"
                    "  st=$?\n"
                    "done\n"
                    "[ \"$before\" = \"$(stty -g)\" ] && echo > '%s/tty-same'\n"
                    "echo $st > '%s/status.tmp' && mv '%s/status.tmp' '%s/status.txt'\n"
                    "exec sleep 300\n"
                    % (self.folder, asound, ASAN, self.suite.binary, self.args, d, d, d, d, d,
                       d, d, d, d, d))
        self.tmux("new-session", "-d", "-s", "e2e", "-x", str(self.cols), "-y", str(self.rows),
                  "bash", run)

    def mouse_flags(self):
        return self.info("#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}"
                         "#{mouse_sgr_flag}")

    def expect_mouse_off(self, when):
        expect(self.mouse_flags() == "0000",
               "mouse reporting still on %s: %s" % (when, self.mouse_flags()))

    def expect_mouse_on(self):
        expect(self.mouse_flags() in ("0111", "1111", "0101", "1101"),
               "mouse reporting not on in SGR form: %s" % self.mouse_flags())

    def sgr(self, button, col, row, release=False):
        self.raw(b"\x1b[<%d;%d;%d%s" % (button, col, row, b"m" if release else b"M"))

    def click(self, col, row, button=0):
        self.sgr(button, col, row)
        self.sgr(button, col, row, release=True)

    def flag(self, name):
        return os.path.exists(os.path.join(self.dir, name))


class Suite(e2e.Suite):
    def game(self, name, **kw):
        g = Game(self, name, **kw)
        self.games.append(g)
        return g


def to_play(g, off=0):
    """Resumes the crafted saved game with one word left and waits for the play loop;
    `off` is the column where the game's screen starts, less one."""
    g.wait_for("the intro animation",
               lambda s: any(s.cell(3, c).ch == "*" and s.cell(3, c).fg == 4
                             for c in range(13 + off, 69 + off)))
    g.keys("Right")
    g.wait_for("the title screen", lambda s: s.has(9, 30 + off, "I S T R U Z I O N I:"))
    g.keys("p")
    g.wait_for("the settings screen", lambda s: s.has(17, 29 + off, "<SPAZIO>"))
    g.keys("Space")
    return g.wait_for("the play loop", lambda s: s.has(2, 50 + off, "T R A M A P A R O L E") and
                      s.has(5, 63 + off, " " * 13) and g.info("#{cursor_flag}") == "1",
                      timeout=10)


def resumed_game(suite, name, **kw):
    g = suite.game(name, **kw)
    g.put_file("salva.dt", e2e.saved_game_one_word_left())
    g.put_file("contr.dt", b"1\r\n")
    return g


def scenario_mouse_word(suite):
    """The last word played with the mouse: a drag along it, the right button to
    confirm, a click to close the table; reporting is off once the game has ended."""
    g = resumed_game(suite, "mouseword")
    g.start()
    to_play(g)
    g.expect_mouse_on()
    # The last word lies on grid row 1 from column 2: screen row 3, columns 5 to 27.
    g.sgr(0, 5, 3)
    for col in range(6, 28):
        g.sgr(32, col, 3)
    g.sgr(0, 27, 3, release=True)
    g.wait_for("the letters selected", lambda s: s.has(3, 27, e2e.WORDS[17][-1], fg=15),
               timeout=5)
    g.click(60, 12, button=2)
    g.wait_for("the list completed", lambda s: s.has(5, 62, "Lista completata"), timeout=10)
    g.wait_for("the play-again question",
               lambda s: s.has(7, 42, "******* Giochi Ancora? (S/N) *******"), timeout=15)
    g.keys("n")
    g.wait_for("the name entry", lambda s: s.has(18, 30, "Inserisci il tuo nome:"))
    g.keys("M", "o", "u", "s", "e", "Enter")
    g.wait_for("the new table", lambda s: s.has(5, 17, " 1\u00b0 Mouse"))
    g.click(40, 12)  # any key closes the table: a click too
    st = g.wait_exit(timeout=15)
    expect(st == 0, "exit status %s after the farewell" % st)
    g.expect_restored()
    g.expect_mouse_off("after the farewell")
    rec = g.file("tempo.max").split(b"\r\n")
    expect(rec[0].startswith(b'"Mouse","'), "first record: %r" % rec[0])


def scenario_mouse_off_every_way_out(suite):
    """Mouse reporting off after a file error, Ctrl+C, SIGTERM and SIGHUP; never on
    with --no-mouse."""
    g = suite.game("nomouse")
    g.args = "--no-mouse"
    g.start()
    e2e.to_title(g)
    g.expect_mouse_off("with --no-mouse")
    g.keys("Escape")
    g.wait_for("the exit question", lambda s: s.has(9, 8, "Esci al DOS (S/N)?"))
    g.keys("s")
    expect(g.wait_exit() == 0, "exit status after the farewell")
    g.stop()

    g = suite.game("fileerror")
    g.remove_file("parole.dt")
    g.start()
    e2e.to_search_type(g)
    g.expect_mouse_on()
    g.keys("Enter")
    g.wait_for("the file error", lambda s: any("File not found" in s.row(r)
                                               for r in range(1, ROWS + 1)))
    g.click(40, 12)  # a click answers the wait as a key does
    st = g.wait_exit()
    expect(st == 1, "exit status %s after a file error" % st)
    g.expect_restored()
    g.expect_mouse_off("after a file error")
    g.stop()

    for name, how, status in (("ctrlc", "C-c", 128 + signal.SIGINT),
                              ("term", signal.SIGTERM, 128 + signal.SIGTERM),
                              ("hup", signal.SIGHUP, 128 + signal.SIGHUP)):
        g = suite.game(name)
        g.start()
        e2e.to_title(g)
        g.expect_mouse_on()
        if isinstance(how, str):
            g.keys(how)
        else:
            os.kill(g.game_pid(), how)
        st = g.wait_exit()
        expect(st == status, "exit status %s after %s, want %s" % (st, name, status))
        g.expect_restored()
        g.expect_mouse_off("after " + name)
        g.stop()


def time_left(s):
    t = s.text(5, 49, 5)
    expect(len(t) == 5 and t[2] == ":", "no time shown: %r" % t, s)
    return int(t[:2]) * 60 + int(t[3:])


def scenario_ctrl_z_and_fg(suite):
    """Ctrl+Z gives the shell the terminal as it was; fg brings the play screen back
    whole, and the play clock did not count the time suspended."""
    g = resumed_game(suite, "suspend")
    g.start()
    to_play(g)
    g.keys("Right")
    before = g.wait_for("the arrow", lambda s: s.has(2, 42, "\u2192", fg=15))
    left_before = time_left(before)
    g.keys("C-z")
    end = time.monotonic() + 5 * suite.slow
    while not g.flag("stopped"):
        expect(time.monotonic() < end, "the game did not stop on Ctrl+Z", g.screen())
        time.sleep(0.02)
    expect(g.flag("tty-same-stopped"), "terminal modes not restored while stopped")
    expect(g.info("#{alternate_on}") == "0", "alternate screen on while stopped")
    expect(g.info("#{cursor_flag}") == "1", "cursor hidden while stopped")
    g.expect_mouse_off("while stopped")
    time.sleep(4)
    open(os.path.join(g.dir, "go"), "w").close()

    def whole(s):
        return all(s.cell(r, c).ch == before.cell(r, c).ch and
                   s.cell(r, c).look() == before.cell(r, c).look()
                   for r in range(1, ROWS + 1) if r not in (1, 5, 7)
                   for c in range(1, COLS + 1))

    after = g.wait_for("the play screen back whole", whole, timeout=5)
    lost = left_before - time_left(after)
    expect(0 <= lost <= 2, "the play clock moved %d s across a 4 s suspension" % lost, after)
    g.expect_mouse_on()
    expect(g.info("#{cursor_flag}") == "1", "the cursor on the grid again")
    # The game goes on: the cursor moves, and Esc and "s" lead to the title screen.
    g.keys("Down")
    g.wait_for("the arrow down", lambda s: s.has(2, 42, "\u2193", fg=14))
    os.kill(g.game_pid(), signal.SIGTERM)
    st = g.wait_exit()
    expect(st == 128 + signal.SIGTERM, "exit status %s after SIGTERM" % st)
    g.expect_restored()
    g.expect_mouse_off("after SIGTERM")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        stat = f.read()
    fields = stat[stat.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def scenario_stray_sigalrm(suite):
    """A SIGALRM nobody asked for leaves the waiting game asleep."""
    g = suite.game("alarm")
    g.start()
    e2e.to_search_type(g)
    pid = g.game_pid()
    time.sleep(0.5)
    os.kill(pid, signal.SIGALRM)
    time.sleep(0.2)
    t0 = cpu_seconds(pid)
    time.sleep(2)
    used = cpu_seconds(pid) - t0
    expect(used < 0.1, "%.2f s of CPU in 2 s after a stray SIGALRM" % used)
    g.keys("Down")
    g.wait_for("the game still answers", lambda s: s.cell(7, 33).bg == 2)
    g.keys("Escape")
    expect(g.wait_exit() == 0, "exit status after Esc")


def scenario_sigterm_while_the_terminal_does_not_read(suite):
    """The terminal stops reading (its tmux server stopped) while the title screen
    draws; SIGTERM still ends the game within a second, with the modes restored."""
    g = suite.game("frozen")
    g.start()
    e2e.to_title(g)
    pid = g.game_pid()
    server = int(g.info("#{pid}"))
    os.kill(server, signal.SIGSTOP)
    try:
        # Each SIGWINCH has the whole screen drawn again: sixty of them are far more
        # than a terminal holds unread.
        for _ in range(60):
            os.kill(pid, signal.SIGWINCH)
            time.sleep(0.03)
        time.sleep(0.5)
        t0 = time.monotonic()
        os.kill(pid, signal.SIGTERM)
        while time.monotonic() - t0 < 5:
            try:
                with open("/proc/%d/stat" % pid) as f:
                    if f.read().split(") ")[1].startswith("Z"):
                        break
            except OSError:
                break  # gone (reaped) between two looks
            time.sleep(0.01)
        took = time.monotonic() - t0
    finally:
        os.kill(server, signal.SIGCONT)
    print("    SIGTERM with the terminal not reading: the game ended in %.2f s" % took)
    expect(took < 1.0, "the game took %.2f s to end after SIGTERM" % took)
    st = g.wait_exit()
    expect(st == 128 + signal.SIGTERM, "exit status %s after SIGTERM" % st)
    expect(g.flag("tty-same"), "terminal modes not restored")


def scenario_sound_pipe_reader_gone(suite):
    """The sound device is a pipe whose reader leaves early: the game goes on silent."""
    g = suite.game("pipe")
    g.asound_extra = ('pcm.!default {\n  type file\n  slave.pcm "e2enull"\n'
                      '  file "|head -c 3000 >/dev/null"\n  format "raw"\n}\n'
                      'pcm.e2enull {\n  type null\n}\n')
    g.start()
    e2e.to_title(g)
    g.keys("Escape")
    g.wait_for("the exit question", lambda s: s.has(9, 8, "Esci al DOS (S/N)?"))
    g.keys("s")
    st = g.wait_exit(timeout=10)
    expect(st == 0, "exit status %s; stderr %r" % (st, g.stderr()))


def scenario_held_key(suite):
    """Space held for five seconds in play (150 refused confirmations, each with its
    tones): the queue keeps 15 of them, so the game soon answers a key again."""
    g = resumed_game(suite, "held")
    g.start()
    to_play(g)
    g.keys("C-s")  # the saved game has the sound off: on, so every Space sounds
    g.wait_for("sound on", lambda s: s.has(5, 63, "Suono attivato"))
    g.wait_for("message cleared", lambda s: s.has(5, 61, " " * 18), timeout=4)
    t0 = time.monotonic()
    while time.monotonic() - t0 < 5:
        g.keys("Space")
        time.sleep(1 / 30)
    released = time.monotonic()
    # A key typed while the queue is full is lost, as on the PC: Right is pressed
    # again every tenth of a second until the cursor's direction shows it.
    while not g.screen().has(2, 42, "\u2192", fg=15):
        expect(time.monotonic() - released < 30, "the game never answered Right")
        g.keys("Right")
        time.sleep(0.1)
    delay = time.monotonic() - released
    print("    Space held 5 s: the next key acted %.2f s after release" % delay)
    expect(delay < 5, "the game answered %.2f s after the key was released" % delay)


def scenario_burst_in_one_write(suite):
    """18 Downs in one write while the play loop polls: none is lost, the cursor goes
    from the top row of the grid to row 19 (screen row 21)."""
    g = resumed_game(suite, "burst")
    g.start()
    to_play(g)
    expect(g.info("#{cursor_y}") == "2", "the cursor not on the first grid row")
    g.raw(b"\x1b[B" * 18)
    g.wait_for("the cursor on grid row 19", lambda s: g.info("#{cursor_y}") == "20", timeout=3)
    s = g.screen()
    expect_cell(s, 2, 42, "\u2193", fg=14, what="the arrow down")


def scenario_click_past_column_255(suite):
    """A window 600 columns wide centres the game from column 261: a click on the
    first grid row's second letter (terminal column 265) selects it."""
    off = (600 - COLS) // 2
    g = resumed_game(suite, "wide", cols=600)
    g.start()
    to_play(g, off)
    letter = e2e.WORDS[17][0]
    before = g.screen().cell(3, 5 + off)
    expect(before.ch == letter and before.fg != 15, "the letter before the click: %r" % before)
    g.click(5 + off, 3)
    g.wait_for("the letter selected", lambda s: s.has(3, 5 + off, letter, fg=15), timeout=3)


def scenario_no_mouse_drops_reports(suite):
    """With --no-mouse, reports that a terminal still sends are not keys: a click on
    the intro leaves it running; a key then goes on to the title screen."""
    g = suite.game("nomousereports")
    g.args = "--no-mouse"
    g.start()
    g.wait_for("the intro animation", e2e.animation_running)
    g.click(40, 12)
    time.sleep(1.0)
    s = g.screen()
    expect(e2e.intro_visible(s) and not s.has(9, 30, "I S T R U Z I O N I:"),
           "a mouse report acted as a key with the mouse off", s)
    g.keys("Right")
    g.wait_for("the title screen", lambda s: s.has(9, 30, "I S T R U Z I O N I:"))


def scenario_sound_device_that_never_opens(suite):
    """The default device is ALSA's file plugin on a FIFO nobody reads: opening it
    blocks for ever. The intro still answers a key, the game plays on silent and
    leaves at once."""
    g = suite.game("fifo")
    fifo = os.path.join(g.dir, "sound.fifo")
    os.mkfifo(fifo)
    g.asound_extra = ('pcm.!default {\n  type file\n  slave.pcm "e2enull"\n'
                      '  file "%s"\n  format "raw"\n}\n'
                      'pcm.e2enull {\n  type null\n}\n' % fifo)
    g.start()
    e2e.to_title(g)
    g.keys("Escape")
    g.wait_for("the exit question", lambda s: s.has(9, 8, "Esci al DOS (S/N)?"))
    t0 = time.monotonic()
    g.keys("s")
    st = g.wait_exit(timeout=10)
    took = time.monotonic() - t0
    print("    the sound device never opened: the game left %.2f s after its last key" % took)
    expect(st == 0, "exit status %s; stderr %r" % (st, g.stderr()))
    g.expect_restored()


SCENARIOS = [
    scenario_mouse_word,
    scenario_mouse_off_every_way_out,
    scenario_ctrl_z_and_fg,
    scenario_burst_in_one_write,
    scenario_click_past_column_255,
    scenario_no_mouse_drops_reports,
    scenario_sound_device_that_never_opens,
    scenario_stray_sigalrm,
    scenario_sigterm_while_the_terminal_does_not_read,
    scenario_sound_pipe_reader_gone,
    scenario_held_key,
]


def main(argv, scenarios=None, usage=__doc__):
    """Runs the scenarios (this file's by default) named in argv[3:], all when none."""
    if len(argv) < 3:
        print(usage)
        return 2
    if shutil.which("tmux") is None or shutil.which("bash") is None:
        print("SKIPPED: tmux or bash is not installed; the end-to-end tests did not run")
        return e2e.SKIP
    suite = Suite(argv[1], argv[2])
    if not os.access(suite.binary, os.X_OK):
        print("no game binary at %s" % suite.binary)
        return 1
    began = time.monotonic()
    passed, failed = e2e.run_scenarios(suite, scenarios or SCENARIOS, set(argv[3:]))
    return e2e.summary(passed, failed, began)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
