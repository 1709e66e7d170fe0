#!/usr/bin/env python3
"""The README's quick start on a bare machine.

Makes a new minimal Debian 12 (debootstrap --variant=minbase) in a chroot, copies the
source tree into it and does what a new player would:
  1. as a user without root, `sh make.sh play` must stop with the one install line;
  2. as root, `sh make.sh play` installs what playing needs, builds the game and starts
     it: in tmux, from the intro through the title screen to the farewell;
  3. as root, `sh make.sh test` installs what the tests need and passes them all.
Each step is timed. The Debian mirror is the one this machine's apt sources use for
bookworm (or TP_MIRROR). It needs root, debootstrap, tmux and that mirror.

Usage: bare_machine.py [--keep] [--jobs N] [--root DIR]
Exit status 0 when it passed, 1 on a failure, 77 when it cannot run here.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "e2e"))
import e2e  # noqa: E402
from e2e import Failure, expect  # noqa: E402

SKIP = 77
SUITE = "bookworm"
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"


def mirror_from_apt_sources():
    """The first Debian archive that this machine's apt sources give for bookworm."""
    entries = []  # (uri, suites)
    for path in sorted(glob.glob("/etc/apt/sources.list") +
                       glob.glob("/etc/apt/sources.list.d/*.list")):
        with open(path) as f:
            for line in f:
                line = re.sub(r"\[[^]]*\]", " ", line.split("#", 1)[0]).split()
                if len(line) >= 3 and line[0] == "deb":
                    entries.append((line[1], [line[2]]))
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
        with open(path) as f:
            text = f.read()
        for block in re.split(r"\n\s*\n", text):
            fields = {}
            for line in block.splitlines():
                if line.startswith("#") or ":" not in line:
                    continue
                k, v = line.split(":", 1)
                fields[k.strip().lower()] = v.split()
            if "deb" in fields.get("types", []):
                for uri in fields.get("uris", []):
                    entries.append((uri, fields.get("suites", [])))
    for uri, suites in entries:
        if SUITE in suites:
            return uri
    return None


def sh(cmd, **kw):
    return subprocess.run(cmd, shell=isinstance(cmd, str), **kw)


class Chroot:
    def __init__(self, root):
        self.root = root
        self.mounts = []

    def mount(self, *args):
        target = os.path.join(self.root, args[-1].lstrip("/"))
        r = sh(["mount"] + list(args[:-1]) + [target], capture_output=True, text=True)
        if r.returncode != 0:
            raise Failure("mount %s: %s" % (" ".join(args), r.stderr.strip()))
        self.mounts.append(target)

    def setup(self):
        self.mount("-t", "proc", "proc", "/proc")
        self.mount("--rbind", "/dev", "/dev")
        sh(["mount", "--make-rslave", os.path.join(self.root, "dev")])
        self.mount("-t", "sysfs", "sysfs", "/sys")
        shutil.copy("/etc/resolv.conf", os.path.join(self.root, "etc/resolv.conf"))

    def processes(self):
        """The processes that run inside this chroot (all started by this test)."""
        out = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                if os.readlink("/proc/%s/root" % pid) == self.root:
                    out.append(int(pid))
            except OSError:
                pass
        return out

    def teardown(self):
        for pid in self.processes():
            try:
                os.kill(pid, 9)
            except OSError:
                pass
        time.sleep(0.5)
        for target in reversed(self.mounts):
            sh(["umount", "-R", target], capture_output=True)
        self.mounts = []

    def still_mounted(self):
        with open("/proc/self/mounts") as f:
            return [line.split()[1] for line in f
                    if line.split()[1].startswith(self.root + "/")]

    def command(self, script, user=None):
        """argv that runs script with sh in the chroot, in a clean environment."""
        argv = ["chroot"]
        if user:
            argv.append("--userspec=%s" % user)
        home = "/root" if user is None else "/nonexistent"
        return argv + [self.root, "/usr/bin/env", "-i", "PATH=" + PATH, "HOME=" + home,
                       "LANG=C.UTF-8", "TERM=" + e2e.terminfo_name(), "sh", "-c", script]


def step(name, began):
    took = time.monotonic() - began
    print("  %-38s %6.0f s" % (name, took))
    sys.stdout.flush()
    return took


def copy_source(root):
    dest = os.path.join(root, "src")
    os.makedirs(dest)
    tar = subprocess.Popen(["tar", "-C", SOURCE, "--exclude=./build", "--exclude=./.git",
                            "-cf", "-", "."], stdout=subprocess.PIPE)
    sh(["tar", "-C", dest, "-xf", "-"], stdin=tar.stdout, check=True)
    tar.wait()


def play_without_root(ch):
    r = sh(ch.command("cd /src && sh make.sh play", user="65534:65534"),
           capture_output=True, text=True, stdin=subprocess.DEVNULL)
    out = r.stdout + r.stderr
    expect(r.returncode != 0, "make.sh play without root succeeded:\n" + out)
    lines = [l for l in out.splitlines() if "apt-get" in l]
    expect(len(lines) == 1 and lines[0].strip().startswith("sudo apt-get install -y "),
           "want one sudo apt-get install line, got:\n" + out)
    wanted = set(lines[0].split()[4:])
    for pkg in ("g++", "cmake", "make", "pkg-config", "libncurses-dev", "libasound2-dev"):
        expect(pkg in wanted, "the install line lacks %s:\n%s" % (pkg, out))
    for pkg in ("libgtest-dev", "tmux", "python3", "clang"):
        expect(pkg not in wanted, "playing asks for the test tool %s:\n%s" % (pkg, out))


def play_as_root(ch, work):
    """sh make.sh play in a real terminal: installs, builds, starts; then leave."""
    sock = "tp-bare-%d" % os.getpid()
    conf = os.path.join(work, "tmux.conf")
    with open(conf, "w") as f:
        f.write('set -g default-terminal "%s"\nset -g status off\n' % e2e.terminfo_name())
    status = os.path.join(ch.root, "tmp/play-status")
    script = "cd /src && sh make.sh play; echo $? > /tmp/play-status; exec sleep 3600"
    argv = ch.command(script)

    def tmux(*args):
        return sh(["tmux", "-L", sock, "-f", conf] + list(args),
                  capture_output=True, text=True).stdout

    def screen():
        return e2e.Screen(e2e.parse_capture(tmux("capture-pane", "-p", "-e", "-N", "-t", "bare")))

    def wait(what, pred, timeout):
        end = time.monotonic() + timeout
        while True:
            s = screen()
            if pred(s):
                return s
            if os.path.exists(status) and what != "the end":
                raise Failure("make.sh play ended while waiting for %s\n%s" % (what, s.dump()))
            if time.monotonic() > end:
                raise Failure("timed out waiting for %s\n%s" % (what, s.dump()))
            time.sleep(0.2)

    tmux("new-session", "-d", "-s", "bare", "-x", "80", "-y", "25",
         " ".join("'%s'" % a.replace("'", "'\\''") for a in argv))
    try:
        began = time.monotonic()
        wait("the intro screen", e2e.intro_visible, 1800)
        step("install and build, to the intro", began)
        wait("the intro animation", e2e.animation_running, 30)
        tmux("send-keys", "-t", "bare", "Right")
        wait("the title screen", lambda s: s.has(9, 30, "I S T R U Z I O N I:"), 30)
        tmux("send-keys", "-t", "bare", "Escape")
        wait("the exit question", lambda s: s.has(9, 8, "Esci al DOS (S/N)?"), 30)
        tmux("send-keys", "-t", "bare", "s")
        s = wait("the end", lambda s: os.path.exists(status), 30)
        time.sleep(0.2)
        with open(status) as f:
            st = f.read().strip()
        s = screen()
        expect(st == "0", "make.sh play ended with status %s" % st, s)
        expect(any("Grazie per aver giocato a" in s.row(r) for r in range(1, 26)),
               "no farewell", s)
        # What went to the terminal before the game, scrolled away: no build lines.
        history = tmux("capture-pane", "-p", "-S", "-", "-t", "bare")
    finally:
        tmux("kill-server")
    noise = [l for l in history.splitlines() if re.search(r"Building|Linking|\[ *\d+%\]", l)]
    expect(not noise, "build output in the terminal:\n" + "\n".join(noise[:20]))
    folder = os.path.join(ch.root, "root/.local/share/tramaparole")
    expect(os.path.exists(os.path.join(folder, "parole.dt")), "no game folder made")


def test_as_root(ch, work, jobs):
    log = os.path.join(work, "make-test.log")
    with open(log, "w") as f:
        r = sh(ch.command("cd /src && sh make.sh test JOBS=%d" % jobs), stdout=f,
               stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    with open(log) as f:
        out = f.read()
    tail = "\n".join(out.splitlines()[-40:])
    expect(r.returncode == 0, "make.sh test failed (%d); its log ends:\n%s" % (r.returncode, tail))
    passed = re.findall(r"100% tests passed, 0 tests failed out of (\d+)", out)
    expect(len(passed) == 2, "want two full ctest runs, the log ends:\n" + tail)
    skipped = re.findall(r"\*\*\*Skipped|Not Run", out)
    expect(not skipped, "tests skipped on the bare machine:\n" +
           "\n".join(l for l in out.splitlines() if "Skipped" in l or "Not Run" in l))
    return passed


def main(argv):
    ap = argparse.ArgumentParser(description="The quick start on a bare Debian 12.")
    ap.add_argument("--keep", action="store_true", help="keep the chroot afterwards")
    ap.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1))
    ap.add_argument("--root", help="the folder to make the chroot in (default: TMPDIR)")
    args = ap.parse_args(argv[1:])

    if os.geteuid() != 0:
        print("SKIPPED: needs root (debootstrap, chroot, mount)")
        return SKIP
    for tool in ("debootstrap", "tmux", "chroot", "mount"):
        if shutil.which(tool) is None:
            print("SKIPPED: %s is not installed" % tool)
            return SKIP
    mirror = os.environ.get("TP_MIRROR") or mirror_from_apt_sources()
    if not mirror:
        print("SKIPPED: no Debian %s archive in the apt sources (set TP_MIRROR)" % SUITE)
        return SKIP

    # Not in the source tree, where a clean could delete the bound /dev with it.
    parent = args.root or tempfile.gettempdir()
    os.makedirs(parent, exist_ok=True)
    work = os.path.realpath(tempfile.mkdtemp(prefix="bare-", dir=parent))
    root = os.path.join(work, "root")
    ch = Chroot(root)
    began = time.monotonic()
    ok = False
    try:
        print("bare machine in %s" % root)
        t = time.monotonic()
        r = sh(["debootstrap", "--variant=minbase", SUITE, root, mirror],
               stdout=open(os.path.join(work, "debootstrap.log"), "w"), stderr=subprocess.STDOUT)
        if r.returncode != 0:
            raise Failure("debootstrap failed, see %s/debootstrap.log" % work)
        step("debootstrap minbase", t)
        for tool in ("make", "cmake", "g++", "tmux", "python3"):
            expect(not os.path.exists(os.path.join(root, "usr/bin", tool)),
                   "%s is already on the bare machine" % tool)
        copy_source(root)
        ch.setup()

        t = time.monotonic()
        play_without_root(ch)
        step("make.sh play without root", t)
        t = time.monotonic()
        play_as_root(ch, work)
        step("make.sh play as root, to the farewell", t)
        t = time.monotonic()
        counts = test_as_root(ch, work, args.jobs)
        step("make.sh test (%s tests, twice)" % counts[0], t)
        ok = True
    except Failure as e:
        print("FAIL: %s" % e)
    finally:
        ch.teardown()
        left = ch.still_mounted()
        if left:
            print("still mounted, so the chroot stays in %s: %s" % (work, left))
        elif not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    step("all", began)
    print("PASS" if ok else "FAILED")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
