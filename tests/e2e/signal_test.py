#!/usr/bin/env python3
"""Signals and job control in a real terminal.

Every signal whose default action ends a process, sent to the game in tmux: the
game ends with that signal's status and leaves the terminal's modes as they were,
the cursor visible, the normal screen and the mouse off (SIGPIPE and SIGALRM, which
the game answers itself, leave it playing). The table is not a list kept by hand:
each signal from 1 to SIGRTMAX is first raised in a child of this script with its
default action, and those that end the child make the table. Then Ctrl+Z, bg and fg:
the time in the background does not count on the play clock.

Needs no root. Usage: signal_test.py BINARY SOURCE_DIR [SCENARIO...]
Exit status 0 when all ran scenarios passed, 1 on a failure, 77 when none could run.
"""

import concurrent.futures
import os
import resource
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
import input_test  # noqa: E402
from e2e import Failure, expect, ROWS, COLS  # noqa: E402

# Signals the game answers itself and plays on.
PLAYS_ON = (signal.SIGPIPE, signal.SIGALRM)


def ends_a_process(sig):
    """Whether `sig` with its default action ends a process: a child raises it."""
    pid = os.fork()
    if pid == 0:
        try:
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            signal.pthread_sigmask(signal.SIG_UNBLOCK, [sig])
            signal.signal(sig, signal.SIG_DFL)
            os.kill(os.getpid(), sig)
            time.sleep(0.05)
        except (OSError, ValueError, RuntimeError):
            pass  # one the C library keeps for itself
        os._exit(0)
    _, status = os.waitpid(pid, os.WUNTRACED)
    if os.WIFSTOPPED(status):
        os.kill(pid, signal.SIGCONT)
        _, status = os.waitpid(pid, 0)
    return os.WIFSIGNALED(status)


def ending_signals():
    # Numbers the C library keeps for itself are no signals to send.
    valid = signal.valid_signals()
    return [s for s in range(1, signal.SIGRTMAX + 1)
            if s in valid and s != signal.SIGKILL and ends_a_process(s)]


def name_of(sig):
    try:
        return signal.Signals(sig).name
    except ValueError:
        return "SIGRTMIN+%d" % (sig - signal.SIGRTMIN)


def one_signal(suite, sig):
    g = suite.game("sig%d" % sig)
    g.start()
    g.wait_for("the intro animation", e2e.animation_running, timeout=10)
    expect(g.info("#{alternate_on}") == "1", "the game uses the alternate screen")
    g.expect_mouse_on()
    os.kill(g.game_pid(), sig)
    if sig in PLAYS_ON:
        time.sleep(0.3)
        expect(g.status() is None, "%s ended the game" % name_of(sig))
        os.kill(g.game_pid(), signal.SIGTERM)
        sig = signal.SIGTERM
    st = g.wait_exit(timeout=10)
    expect(st == 128 + sig, "exit status %s after %s, want %d" % (st, name_of(sig), 128 + sig))
    g.expect_restored()
    g.expect_mouse_off("after " + name_of(sig))


def scenario_every_signal_that_ends_a_process(suite):
    """The table: one game per signal, a few at a time."""
    table = ending_signals()
    for sig in (signal.SIGQUIT, signal.SIGUSR1, signal.SIGPROF, signal.SIGVTALRM, signal.SIGPWR,
                signal.SIGSTKFLT, signal.SIGIO, signal.SIGRTMIN, signal.SIGRTMAX):
        expect(sig in table, "%s missing from the table" % name_of(sig))
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        futures = {pool.submit(one_signal, suite, sig): sig for sig in table}
        for f in concurrent.futures.as_completed(futures):
            try:
                f.result()
            except Failure as e:
                failures.append("%s: %s" % (name_of(futures[f]), e))
    print("    %d signals end a process by default; %d left the terminal as it was"
          % (len(table), len(table) - len(failures)))
    expect(not failures, "\n".join(sorted(failures)))


class BackgroundGame(input_test.Game):
    """A game whose shell answers its stop with bg, and later fg, when told."""

    def start(self):
        d = self.dir
        with open(self.conf, "w") as f:
            f.write('set -g default-terminal "%s"\n' % e2e.terminfo_name())
            f.write("set -g remain-on-exit on\nset -g status off\nset -g history-limit 200\n")
        asound = os.path.join(d, "asound.conf")
        with open(asound, "w") as f:
            f.write("pcm.!default {\n  type null\n}\n")
        run = os.path.join(d, "run.sh")
        with open(run, "w") as f:
            f.write("set -m\nulimit -c 0\n"
                    "cd '%(folder)s' || exit 99\n"
                    "LANG=C.UTF-8 LC_ALL=C.UTF-8 ALSA_CONFIG_PATH='%(asound)s' "
                    "ASAN_OPTIONS=%(asan)s '%(binary)s' 2>'%(d)s/stderr.txt'\n"
                    "st=$?\n"
                    "if [ $st = 148 ]; then\n"
                    "  echo > '%(d)s/stopped'\n"
                    "  bg >/dev/null\n"
                    "  echo > '%(d)s/in-background'\n"
                    "  while [ ! -e '%(d)s/go' ]; do sleep 0.05; done\n"
                    "  fg >/dev/null\n"
                    "  st=$?\n"
                    "fi\n"
                    "echo $st > '%(d)s/status.tmp' && mv '%(d)s/status.tmp' '%(d)s/status.txt'\n"
                    "exec sleep 300\n"
                    % {"folder": self.folder, "asound": asound, "asan": input_test.ASAN,
                       "binary": self.suite.binary, "d": d})
        self.tmux("new-session", "-d", "-s", "e2e", "-x", str(self.cols), "-y", str(self.rows),
                  "bash", run)


def scenario_ctrl_z_bg_fg(suite):
    """Ctrl+Z, bg, six seconds, fg: the clock shows what it showed before the stop."""
    g = BackgroundGame(suite, "background")
    suite.games.append(g)
    g.put_file("salva.dt", e2e.saved_game_one_word_left())
    g.put_file("contr.dt", b"1\r\n")
    g.start()
    input_test.to_play(g)
    g.keys("Right")
    before = g.wait_for("the arrow", lambda s: s.has(2, 42, "\u2192", fg=15))
    left_before = input_test.time_left(before)
    g.keys("C-z")
    end = time.monotonic() + 5 * suite.slow
    while not g.flag("in-background"):
        expect(time.monotonic() < end, "the game did not stop on Ctrl+Z", g.screen())
        time.sleep(0.02)
    time.sleep(6)
    open(os.path.join(g.dir, "go"), "w").close()

    def whole(s):
        return all(s.cell(r, c).ch == before.cell(r, c).ch
                   for r in range(1, ROWS + 1) if r not in (1, 5, 7)
                   for c in range(1, COLS + 1))

    after = g.wait_for("the play screen back", whole, timeout=5)
    time.sleep(0.3)
    after = g.screen()
    lost = left_before - input_test.time_left(after)
    print("    6 s in the background: the clock moved %d s" % lost)
    expect(0 <= lost <= 2, "the play clock moved %d s across 6 s in the background" % lost,
           after)
    g.keys("Down")
    g.wait_for("the game answers", lambda s: s.has(2, 42, "\u2193", fg=14))
    os.kill(g.game_pid(), signal.SIGTERM)
    st = g.wait_exit()
    expect(st == 128 + signal.SIGTERM, "exit status %s after SIGTERM" % st)


SCENARIOS = [
    scenario_every_signal_that_ends_a_process,
    scenario_ctrl_z_bg_fg,
]


def main(argv):
    return input_test.main(argv, SCENARIOS, __doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
