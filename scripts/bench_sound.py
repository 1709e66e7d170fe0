#!/usr/bin/env python3
"""Wake-ups and CPU of the sound path for the notes (not a test): each GAME started in turn
on a pseudo-terminal, its sound on a device that plays in real time (a configuration of its
own in a scratch home), and the times each of its threads slept (voluntary context switches)
and ran (the scheduler's CPU time) counted for two seconds of the countdown that starts a
game (notes and rests of a second). In the same turns, aplay plays the same notes and rests
on the same device: the peer (with --no-aplay, none).

Usage: scripts/bench_sound.py [-n RUNS] [--no-aplay] GAME...   (RUNS 5; each GAME a build)
"""

import fcntl
import os
import pty
import shutil
import struct
import subprocess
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


APLAY = "aplay"


def switches(pid):
    """tid -> (voluntary context switches, ns on a CPU), for every thread of pid."""
    out = {}
    try:
        tids = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return out
    for t in tids:
        try:
            n = 0
            for line in open("/proc/%d/task/%s/status" % (pid, t)):
                if line.startswith("voluntary_ctxt_switches:"):
                    n = int(line.split()[1])
            ns = int(open("/proc/%d/task/%s/schedstat" % (pid, t)).read().split()[0])
            out[int(t)] = (n, ns)
        except (OSError, ValueError, IndexError):
            pass
    return out


def countdown_raw(path):
    """What the countdown plays, as 16-bit samples at 48 kHz: three short notes, each with
    a second's rest, then more of the same (aplay's input)."""
    rate = 48000
    out = bytearray()
    for _ in range(4):
        n = rate // 10
        for i in range(n):
            out += struct.pack("<h", 3276 if (2 * i * 880 // rate) % 2 == 0 else -3276)
        out += bytes(2 * rate)
    with open(path, "wb") as f:
        f.write(out)


def one_run(game):
    """(main thread's wake-ups a second, helper's, CPU ms a second of all threads), or
    None; GAME "aplay" is the peer, one thread."""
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
        env = dict(os.environ, HOME=home, TERM="xterm-256color", LINES="25", COLUMNS="80")
        if game == APLAY:
            raw = os.path.join(home, "countdown.raw")
            countdown_raw(raw)
            proc = subprocess.Popen([APLAY, "-q", "-t", "raw", "-f", "S16_LE", "-r", "48000",
                                     "-c", "1", raw], env=env, stdin=subprocess.DEVNULL)
            pid, fd = proc.pid, None
            time.sleep(1.0)
        else:
            for n in os.listdir(DATA):
                shutil.copy(os.path.join(DATA, n), home)
            pid, fd = pty.fork()
            if pid == 0:
                os.chdir(home)
                os.environ.update(env)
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
        if fd is not None:
            os.close(fd)
        if not a or (game != APLAY and len(a) < 2):
            return None
        span = t1 - t0
        woke = {t: (b[t][0] - a[t][0]) / span for t in a if t in b}
        cpu = sum(b[t][1] - a[t][1] for t in a if t in b) / span / 1e6
        main = min(a)
        helpers = sum(w for t, w in woke.items() if t != main)
        return (woke.get(main, 0), helpers, cpu)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main(argv):
    args = argv[1:]
    runs = 5
    peer = True
    while args[:1] in (["-n"], ["--no-aplay"]):
        if args[0] == "-n":
            runs = int(args[1])
            args = args[2:]
        else:
            peer = False
            args = args[1:]
    games = [os.path.abspath(g) for g in args]
    if peer and shutil.which(APLAY):
        games.append(APLAY)
    got = {g: [] for g in games}
    for _ in range(runs):
        for g in games:  # in turn, so that the machine's load falls on all alike
            r = one_run(g)
            if r:
                got[g].append(r)
    med = {}
    for g in games:
        rs = got[g]
        if not rs:
            print("%s: no sound helper started" % g)
            continue
        m = [sorted(r[k] for r in rs)[len(rs) // 2] for k in range(3)]
        med[g] = m
        print("%s: during a tune, wake-ups a second: main thread %.1f, sound helper %.1f,"
              " all %.1f; CPU %.2f ms a second (median of %d runs)" %
              (g, m[0], m[1], m[0] + m[1], m[2], len(rs)))
    if APLAY in med:
        p = med[APLAY]
        for g in games:
            if g != APLAY and g in med:
                m = med[g]
                print("%s against aplay: wake-ups %.2fx, CPU %.2fx" %
                      (g, (m[0] + m[1]) / max(p[0] + p[1], 1e-9), m[2] / max(p[2], 1e-9)))


if __name__ == "__main__":
    main(sys.argv)
