#!/usr/bin/env python3
"""kill -9 while the game writes its files, and a save on a full disk, on the real binary.

Each trial runs the game in its own tmux server (as e2e.py does: private socket, 80x25,
a fresh game folder made from data/), brings it to one of its writes and kills it with
SIGKILL at a random moment around that write:
  game      S in play: contr.dt, then salva.dt
  settings  Space on the settings screen after a change: impo.dxl, then colori.col
  records   Enter after the name in the top ten: tempo.max
Half the kills come after a random delay from the key, half the moment the new file's
temporary twin shows up in the folder (so inside the write). Every file must then be
either the old version or the whole new one. The seeded old files use bare LF line
ends and the game writes CR LF, so a mix of the two shows in the bytes.

The disk-full checks put the game folder on a small tmpfs (needs root), fill it in play
and press S: "Disk full: contr.dt" (no room at all) or "Disk full: salva.dt" (room for
the flag only), the key prompt, a non-zero status after a key, the old saved game. The
whole-game tests make the same failures, and I/O errors, in the test world's files in
memory, for any user; these prove them on the real binary and a real disk.

Usage: kill_test.py BINARY SOURCE_DIR [--trials N] [--jobs J] [--seed S]
                    [--kinds game,settings,records] [--no-disk-full | --disk-full-only]
The tests run the two parts apart: the kills with --no-disk-full, for any user, and the
disk-full checks with --disk-full-only, which need root.
Exit status 0 when all passed, 1 on a failure, 77 when a part could not run (the
disk-full checks as a user who cannot mount a tmpfs) and the rest passed.
"""

import argparse
import concurrent.futures
import json
import multiprocessing
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import Failure, expect  # noqa: E402


class Skip(Exception):
    """A check that cannot run here."""


KINDS = ("game", "settings", "records")
FILES = {}  # per kind, the files its key writes in the order written: game_files()


def game_files(binary):
    """The files each kind of trial writes, in the order the game writes them, from the
    game's table of its files (state/game_files.h), which the build writes beside the
    binary as game_files.json; the records are the words family's, which the trial plays."""
    path = os.path.join(os.path.dirname(os.path.abspath(binary)), "game_files.json")
    with open(path, encoding="utf-8") as f:
        table = json.load(f)
    return {
        "game": tuple(f["name"] for f in table if f["kind"] == "game"),
        "settings": tuple(f["name"] for f in table if f["kind"] == "settings"),
        "records": tuple(f["name"] for f in table
                         if f["kind"] == "records" and f["family"] == "words"),
    }
NAME = "Kil"


def lf(data):
    return data.replace(b"\r\n", b"\n")


def old_files():
    """The seeded files, in LF form: the game reads them alike but writes CR LF."""
    return {
        "salva.dt": lf(e2e.saved_game_one_word_left()),
        "contr.dt": b"1\n",
        "impo.dxl": b"1\n",
        "colori.col": b"1,7,2,1,10\n",
        "tempo.max": lf(e2e.records("Anna", "0345")),
    }


OLD = old_files()


def new_version(name, data):
    """True when data is the whole file as this trial's write makes it."""
    if name in ("contr.dt", "impo.dxl"):
        return data == b"1\r\n"
    if name == "colori.col":
        # Enter on the screen colour steps it on from 1; the rest stays.
        return re.fullmatch(rb"(\d+),7,2,1,10\r\n", data) is not None and data != b"1,7,2,1,10\r\n"
    if name == "salva.dt":
        want = OLD["salva.dt"].split(b"\n")
        got = data.split(b"\r\n")
        if len(got) != len(want) or got[-1] != b"":
            return False
        counts = 18 + 19 * 17
        return (all(g == w for k, (g, w) in enumerate(zip(got, want)) if k != counts) and
                re.fullmatch(rb"17,\d,17,1", got[counts]) is not None)
    if name == "tempo.max":
        if not data.endswith(b"\r\n"):
            return False
        lines = data[:-2].split(b"\r\n")
        recs = [re.fullmatch(rb'"([^"\r\n]*)","(\d+)"', ln) for ln in lines]
        if len(lines) != 10 or not all(recs):
            return False
        names = [m.group(1).decode("latin-1") for m in recs]
        return NAME in names and [n for n in names if n != NAME] == \
            ["Anna"] + ["---------------"] * 8
    raise ValueError(name)


def send_now(g, key):
    """Sends a key without waiting for the tmux client to finish."""
    return subprocess.Popen(["tmux", "-S", g.socket, "-f", g.conf, "send-keys", "-t", "e2e",
                             key], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def new_game(suite, name):
    g = e2e.Game(suite, name)
    g.sound_device = False  # silent: no device to open, no WAV to write
    for f, data in OLD.items():
        g.put_file(f, data)
    return g


def to_settings(g):
    e2e.to_title(g)
    g.keys("p")
    return g.wait_for("the settings screen", lambda s: s.has(17, 29, "<SPAZIO>"))


def to_play(g):
    to_settings(g)
    g.keys("Space")
    return g.wait_for("the play loop", lambda s: s.has(2, 50, "T R A M A P A R O L E") and
                      s.has(5, 63, " " * 13) and g.info("#{cursor_flag}") == "1", timeout=10)


def prepare(g, kind):
    """Brings the game to the key that starts the write; returns that key."""
    if kind == "game":
        to_play(g)
        return "S"
    if kind == "settings":
        s = to_settings(g)
        g.keys("Down")
        g.wait_for("the arrow on the screen colour", lambda s: s.has(7, 56, "\u2190"))
        before = s.row(7)
        g.keys("Enter")
        g.wait_for("the screen colour changed", lambda s: s.row(7)[:55] != before[:55])
        return "Space"
    to_play(g)
    e2e.select_last_word(g)
    g.wait_for("the play-again question",
               lambda s: s.has(7, 42, "******* Giochi Ancora? (S/N) *******"), timeout=20)
    g.keys("n")
    g.wait_for("the name entry", lambda s: s.has(18, 30, "Inserisci il tuo nome:"))
    g.keys(*NAME)
    g.wait_for("the name typed", lambda s: s.has(20, 30, NAME + "........"))
    return "Enter"


def read_or_none(g, name):
    try:
        return g.file(name)
    except OSError:
        return None


def temp_twins(folder):
    return [n for n in os.listdir(folder) if n.startswith(".")]


def trial(suite, kind, index, rng_seed, calibrate=False):
    """One kill trial; returns a dict of what it saw."""
    rng = random.Random(rng_seed)
    g = new_game(suite, "kill-%s-%d" % (kind, index))
    out = {"kind": kind, "index": index, "files": {}, "twins": [], "mode": None}
    try:
        g.start()
        key = prepare(g, kind)
        pid = g.game_pid()
        expect(pid is not None, "no game process")
        targets = FILES[kind]
        inodes = {f: os.stat(os.path.join(g.folder, f)).st_ino for f in targets}
        if calibrate:
            out["mode"] = "none"
            t0 = time.monotonic()
            sender = send_now(g, key)
            last = os.path.join(g.folder, targets[-1])
            while os.stat(last).st_ino == inodes[targets[-1]]:
                expect(time.monotonic() - t0 < 10, "the write never came")
                time.sleep(0.0005)
            out["latency"] = time.monotonic() - t0
            time.sleep(0.2)
        elif rng.random() < 0.5:
            out["mode"] = "delay"
            delay = rng.uniform(0, suite.window)
            out["delay"] = delay
            sender = send_now(g, key)
            time.sleep(delay)
        else:
            # The chosen file's temporary twin in the folder: its write is under way.
            out["mode"] = "twin"
            strike = rng.randrange(len(targets))  # which of the files to strike
            t0 = time.monotonic()
            sender = send_now(g, key)
            while time.monotonic() - t0 < 5:
                twins = temp_twins(g.folder)
                if any(t.startswith(".tramaparole-" + targets[strike] + "-") for t in twins):
                    break
            else:
                out["missed"] = True
            out["struck"] = targets[strike]
        os.kill(pid, signal.SIGKILL)
        sender.wait()
        st = g.wait_exit(timeout=5)
        if not calibrate:
            expect(st == 128 + signal.SIGKILL, "exit status %s after SIGKILL" % st)
        for f in targets:
            data = read_or_none(g, f)
            if data == OLD[f]:
                out["files"][f] = "old"
            elif data is not None and new_version(f, data):
                out["files"][f] = "new"
            else:
                out["files"][f] = "BROKEN"
                out.setdefault("broken", {})[f] = data
        out["twins"] = temp_twins(g.folder)
        # The other files stay as seeded, or as the game writes the same values
        # (the way to play passes the settings screen, which saves them).
        for f, data in OLD.items():
            if f not in targets and read_or_none(g, f) not in (data, data.replace(b"\n", b"\r\n")):
                out.setdefault("broken", {})[f] = read_or_none(g, f)
        if kind == "game" and out["files"]["contr.dt"] == "new" and \
                out["files"]["salva.dt"] == "old":
            out.setdefault("order", []).append("contr.dt new before salva.dt")
        if kind == "settings" and out["files"]["colori.col"] == "new" and \
                out["files"]["impo.dxl"] == "old":
            out.setdefault("order", []).append("colori.col new before impo.dxl")
    except Failure as e:
        out["error"] = str(e)
    finally:
        if out.get("broken") or out.get("error"):
            out["dir"] = g.dir
            g.tmux("kill-server", check=False)
        else:
            g.stop()
    return out


def fill(folder, leave_pages):
    """Fills the filesystem of folder up to leave_pages free pages."""
    filler = os.path.join(folder, "filler")
    fd = os.open(filler, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
    try:
        while os.write(fd, b"\0" * 4096) > 0:
            pass
    except OSError:
        pass
    finally:
        os.close(fd)
    size = os.path.getsize(filler)
    os.truncate(filler, max(0, size - size % 4096 - 4096 * leave_pages))
    vfs = os.statvfs(folder)
    return vfs.f_bavail * vfs.f_frsize


def disk_full(suite, case):
    """S in play with the game folder on a full tmpfs. The save writes salva.dt, then
    contr.dt; each fits in one page. Case "game": no page free, the saved game's write
    fails. Case "flag": one page free and the old salva.dt kept alive by a second link,
    so the saved game takes that page and the flag's rewrite finds none."""
    if os.geteuid() != 0:
        raise Skip("not running as root: no tmpfs can be mounted")
    g = new_game(suite, "diskfull-" + case)
    mounted = False
    try:
        seeded = {n: g.file(n) for n in os.listdir(g.folder)}
        shutil.rmtree(g.folder)
        os.mkdir(g.folder)
        r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=128k,mode=0755", "tmpfs",
                            g.folder], capture_output=True, text=True)
        if r.returncode != 0:
            raise Skip("cannot mount a tmpfs: %s" % r.stderr.strip())
        mounted = True
        for n, data in seeded.items():
            g.put_file(n, data)
        failing = "contr.dt" if case == "flag" else "salva.dt"
        if case == "flag":
            os.link(os.path.join(g.folder, "salva.dt"), os.path.join(g.folder, "salva.lnk"))
        g.start()
        to_play(g)
        before = {n: g.file(n) for n in ("salva.dt", "contr.dt")}
        free = fill(g.folder, 0 if case == "game" else 1)
        expect(free == (0 if case == "game" else 4096), "%d bytes free on the tmpfs" % free)
        g.keys("S")
        # The message and the prompt below it may reach the terminal in two frames.
        s = g.wait_for("the disk-full message and the key prompt", lambda s: any(
            "Disk full: " + failing in s.row(r) for r in range(1, e2e.ROWS + 1)) and any(
            "Hit any key to return to system" in s.row(r) for r in range(1, e2e.ROWS + 1)))
        time.sleep(0.3)
        expect(g.status() is None, "the game ended before a key was pressed", s)
        g.keys("x")
        st = g.wait_exit()
        expect(st not in (None, 0), "exit status %s after Disk full" % st)
        g.expect_restored()
        game = g.file("salva.dt")
        if case == "game":
            expect(game == before["salva.dt"], "salva.dt changed by the failed save")
        else:
            expect(new_version("salva.dt", game), "salva.dt not whole after the flag failed")
        expect(g.file("contr.dt") == before["contr.dt"],
               "contr.dt after the failed save: %r" % g.file("contr.dt"))
        expect(temp_twins(g.folder) == [], "temporary files left: %s" % temp_twins(g.folder))
        err = g.stderr()
        expect("Disk full: " + failing in err, "standard error: %r" % err)
    finally:
        g.tmux("kill-server", check=False)
        if mounted:
            # The game may still be leaving its folder when its server is killed.
            for _ in range(50):
                if subprocess.run(["umount", g.folder], capture_output=True).returncode == 0:
                    break
                time.sleep(0.1)
            else:
                subprocess.run(["umount", "-l", g.folder], capture_output=True)
        shutil.rmtree(g.dir, ignore_errors=True)


SUITE = None


def run_job(job):
    return trial(SUITE, *job)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("binary")
    ap.add_argument("source")
    ap.add_argument("--trials", type=int, default=300, help="kill trials in all")
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) - 2))
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--kinds", default=",".join(KINDS))
    part = ap.add_mutually_exclusive_group()
    part.add_argument("--no-disk-full", action="store_true")
    part.add_argument("--disk-full-only", action="store_true")
    args = ap.parse_args(argv[1:])
    if shutil.which("tmux") is None:
        print("SKIPPED: tmux is not installed; the kill tests did not run")
        return e2e.SKIP
    suite = e2e.Suite(args.binary, args.source)
    if not os.access(suite.binary, os.X_OK):
        print("no game binary at %s" % suite.binary)
        return 1
    FILES.update(game_files(suite.binary))
    kinds = [] if args.disk_full_only else [k for k in args.kinds.split(",") if k]
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    if kinds:
        print("seed %d, %d trials, %d jobs" % (seed, args.trials, args.jobs))
    rng = random.Random(seed)
    began = time.monotonic()
    failed = 0
    skipped = []

    # Calibration (how long from the key to the last file replaced, per kind) and the
    # disk-full cases, side by side.
    def full_case(case):
        t = time.monotonic()
        try:
            disk_full(suite, case)
            return "PASS disk_full_%s (%.1f s)" % (case, time.monotonic() - t), 0
        except Skip as e:
            skipped.append(case)
            return "SKIP disk_full_%s: %s" % (case, e), 0
        except Failure as e:
            return "FAIL disk_full_%s: %s" % (case, e), 1

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        full = [] if args.no_disk_full else [pool.submit(full_case, c) for c in ("flag", "game")]
        cal = list(pool.map(lambda k: trial(suite, k, 0, 0, calibrate=True), kinds))
        for f in full:
            line, bad = f.result()
            print(line)
            failed += bad
    if args.disk_full_only:
        if failed:
            return 1
        return e2e.SKIP if skipped else 0
    latency = {}
    for r in cal:
        if r.get("error"):
            print("FAIL calibration %s: %s" % (r["kind"], r["error"]))
            return 1
        # Unkilled, every written file must read as the new version.
        if r.get("broken") or any(v != "new" for v in r["files"].values()):
            print("FAIL calibration %s: files %s, unexpected bytes %s" % (
                r["kind"], r["files"], r.get("broken")))
            return 1
        latency[r["kind"]] = r["latency"]
    # Kills spread from the key to well past the last write.
    suite.window = 2.5 * max(latency.values())
    print("key to last write: %s; delays up to %.1f ms" % (
        ", ".join("%s %.1f ms" % (k, v * 1000) for k, v in latency.items()),
        suite.window * 1000))

    jobs = [(kinds[i % len(kinds)], i + 1, rng.randrange(1 << 30)) for i in range(args.trials)]
    # Processes, not threads: a thread polling for the temporary file must not wait
    # for the others to hand it the interpreter.
    global SUITE
    SUITE = suite
    ctx = multiprocessing.get_context("fork")
    with concurrent.futures.ProcessPoolExecutor(args.jobs, mp_context=ctx) as pool:
        results = list(pool.map(run_job, jobs))
    for kind in kinds:
        rs = [r for r in results if r["kind"] == kind]
        errors = [r for r in rs if r.get("error")]
        broken = [r for r in rs if r.get("broken")]
        counts = {}
        for r in rs:
            for f, v in r["files"].items():
                counts.setdefault(f, {}).setdefault(v, 0)
                counts[f][v] += 1
        twins = sum(1 for r in rs if r["twins"])
        missed = sum(1 for r in rs if r.get("missed"))
        modes = {m: sum(1 for r in rs if r["mode"] == m) for m in ("delay", "twin")}
        print("%-8s %d trials (%d after a delay, %d at a temporary file), %d broken, "
              "%d not run; %d left a temporary file, %d temporary files unseen" % (
                  kind, len(rs), modes["delay"], modes["twin"], len(broken), len(errors),
                  twins, missed))
        for f, c in sorted(counts.items()):
            print("         %-10s %s" % (f, ", ".join("%s %d" % kv for kv in sorted(c.items()))))
        orders = sum(1 for r in rs if r.get("order"))
        if orders:
            print("         FAIL: %d trials replaced the files out of order" % orders)
            failed += 1
        for r in broken:
            print("FAIL %s trial %d (%s): %s" % (kind, r["index"], r["mode"], {
                f: (d if d is None or len(d) < 200 else d[:200] + b"...")
                for f, d in r["broken"].items()}))
            print("     kept in %s" % r["dir"])
            failed += 1
        for r in errors:
            print("FAIL %s trial %d could not run: %s" % (kind, r["index"], r["error"]))
            failed += 1
    print("kill trials: %.1f s" % (time.monotonic() - began))

    if failed:
        print("FAILED in %.1f s" % (time.monotonic() - began))
        return 1
    if skipped:
        print("kill trials passed, disk-full checks skipped (%s) in %.1f s" % (
            ", ".join(skipped), time.monotonic() - began))
        return e2e.SKIP
    print("all passed in %.1f s" % (time.monotonic() - began))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
