#!/usr/bin/env python3
"""Wake-ups of the sound path for the notes (not a test): each GAME started in turn on a
pseudo-terminal, its sound on a device that plays in real time (a configuration of its
own in a scratch home), and the times each of its threads slept (voluntary context switches)
counted for two seconds of the countdown that starts a game (notes and rests of a second).

Usage: scripts/bench_sound.py [-n RUNS] GAME...   (RUNS 5; each GAME a build of the game)
"""

import fcntl
import os
import pty
import shutil
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")
# A device that plays in real time: ALSA's file plugin on a FIFO that is read at the
# sample rate (16-bit mono at 48 kHz), a millisecond at a time.
ASOUNDRC = 'pcm.!default { type file; slave.pcm "null"; file "%s"; format "raw" }\n'
RATE = 48000 * 2


def switches(pid):
    """tid -> voluntary context switches, for every thread of pid."""
    out = {}
    try:
        tids = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return out
    for t in tids:
        try:
            for line in open("/proc/%d/task/%s/status" % (pid, t)):
                if line.startswith("voluntary_ctxt_switches:"):
                    out[int(t)] = int(line.split()[1])
        except OSError:
            pass
    return out


def one_run(game):
    home = tempfile.mkdtemp(prefix="tp-sound-")
    try:
        fifo = os.path.join(home, "sound.fifo")
        os.mkfifo(fifo)
        with open(os.path.join(home, ".asoundrc"), "w") as f:
            f.write(ASOUNDRC % fifo)
        stop = threading.Event()

        def play():
            # Opened as the game opens its side; read at the rate the device would play.
            r = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
            fcntl.fcntl(r, 1031, 8192)  # F_SETPIPE_SZ: 85 ms, as a device holds, not 680
            start, taken = time.monotonic(), 0
            while not stop.is_set():
                due = int((time.monotonic() - start) * RATE) - taken
                if due > 0:
                    try:
                        taken += len(os.read(r, due))
                    except BlockingIOError:
                        start, taken = time.monotonic(), 0  # nothing written: no clock yet
                time.sleep(0.001)
            os.close(r)

        threading.Thread(target=play, daemon=True).start()
        for n in os.listdir(DATA):
            shutil.copy(os.path.join(DATA, n), home)
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(home)
            os.environ.update(HOME=home, TERM="xterm-256color", LINES="25", COLUMNS="80")
            os.execv(game, [game])

        def drain():
            try:
                while os.read(fd, 65536):
                    pass
            except OSError:
                pass

        threading.Thread(target=drain, daemon=True).start()
        # The helper thread comes with the first tone; the window starts then.
        end = time.monotonic() + 3
        while time.monotonic() < end and len(switches(pid)) < 2:
            time.sleep(0.002)
        # To play: the start's countdown, three short notes each with a second's rest
        # (long tones for the sound path: the rest is silence played as samples).
        for key, pause in ((b"x", 1.0), (b"i", 0.5), (b"\r", 0.5), (b" ", 0.5)):
            time.sleep(pause)
            os.write(fd, key)
        time.sleep(0.4)
        t0, a = time.monotonic(), switches(pid)
        time.sleep(2.0)
        t1, b = time.monotonic(), switches(pid)
        stop.set()
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        os.close(fd)
        if len(a) < 2:
            return None
        main = min(a)
        helper = max(a)
        span = t1 - t0
        return ((b.get(main, 0) - a[main]) / span, (b.get(helper, 0) - a[helper]) / span)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main(argv):
    args = argv[1:]
    runs = 5
    if args[:1] == ["-n"]:
        runs = int(args[1])
        args = args[2:]
    got = {g: [] for g in args}
    for _ in range(runs):
        for g in args:
            r = one_run(os.path.abspath(g))
            if r:
                got[g].append(r)
    for g in args:
        rs = sorted(got[g])
        if not rs:
            print("%s: no sound helper started" % g)
            continue
        mains = sorted(r[0] for r in rs)
        helpers = sorted(r[1] for r in rs)
        print("%s: during a tune, wake-ups a second: main thread %.0f, sound helper %.0f"
              " (median of %d runs)" % (g, mains[len(mains) // 2], helpers[len(helpers) // 2],
                                        len(rs)))


if __name__ == "__main__":
    main(sys.argv)
