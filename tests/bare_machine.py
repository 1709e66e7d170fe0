#!/usr/bin/env python3
"""The README's quick start on a bare machine.

Makes a new minimal Debian (12 "bookworm" or 13 "trixie", debootstrap --variant=minbase)
in a chroot, as debootstrap leaves it (no /etc/hosts: "localhost" is no name there), with
a user "player" who has a clone of the source tree in their home, and does what the README
tells, in the clean environment of a new login (only PATH and HOME):
  1. as the player, `sh make.sh play` stops with the one line that installs what playing
     needs (with su, for a minbase has no sudo); that line is run as the README says,
     with root's rights, and `sh make.sh play` again builds the game and starts it: in
     tmux, from the intro through the title screen to the farewell;
  2. as the player, `sh make.sh test` stops with the line for what the tests add (no
     clang: only CI's checks use it); run so, `sh make.sh test` again passes, and only
     the tests that need root are skipped;
  3. as root, `sh make.sh test` in a clone of its own passes with nothing skipped.
Each step is timed. The Debian mirror is the one this machine's apt sources use for
Debian (or TP_MIRROR). It needs root, debootstrap, git, tmux and that mirror.

Usage: bare_machine.py [--keep] [--jobs N] [--root DIR] [bookworm|trixie]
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

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "e2e"))
import e2e  # noqa: E402
from e2e import Failure, expect  # noqa: E402

SKIP = 77
SUITES = ("bookworm", "trixie")
USER = "player"
HOME = "/home/" + USER
TREE = HOME + "/src"
ROOT_HOME = "/root"  # root's home in the chroot, as Debian makes it
ROOT_TREE = ROOT_HOME + "/src"  # root's own clone: git reads no tree of another owner
# The tests that need root, skipped for the player (one ctest line each).
ROOT_ONLY = ("Files.DiskFullOnARealDiskKeepsTheOldFile", "Files.WriteKeepsTheOwnerAndGroupOrStops",
             "Files.WriteProtectedFileIsKeptAlsoByRoot", "e2e_disk_full")
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# A new login's PATH, as in the README's clean environment.
PATH = "/usr/sbin:/usr/bin:/sbin:/bin"


def mirror_from_apt_sources(suite):
    """The first Debian archive that this machine's apt sources give for suite, else the
    first that gives any of the releases (an archive serves them all)."""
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
    for wanted in [suite] + list(SUITES):
        for uri, suites in entries:
            if wanted in suites:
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
        # The network for apt; nothing else is prepared (no /etc/hosts, as debootstrap
        # leaves it).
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

    def command(self, script, user=None, terminal=False):
        """argv that runs script with sh in the chroot, in a clean environment (PATH and
        HOME; in a terminal, what its emulator gives: TERM and a UTF-8 LANG), as root or
        as the player."""
        argv = ["chroot"]
        if user:
            argv.append("--userspec=%s:%s" % (user, user))
        home = ROOT_HOME if user is None else HOME
        env = ["PATH=" + PATH, "HOME=" + home]
        if terminal:
            env += ["TERM=" + e2e.terminfo_name(), "LANG=C.UTF-8"]
        return argv + [self.root, "/usr/bin/env", "-i"] + env + ["sh", "-c", script]


def step(name, began):
    took = time.monotonic() - began
    print("  %-38s %6.0f s" % (name, took))
    sys.stdout.flush()
    return took


def add_player(ch):
    """The player's account and home, and the source tree there, theirs."""
    r = sh(ch.command("useradd --create-home --shell /bin/sh " + USER),
           capture_output=True, text=True)
    expect(r.returncode == 0, "useradd failed: " + r.stdout + r.stderr)
    add_tree(ch, TREE, USER)


def add_tree(ch, tree, owner):
    """A clone of this tree's git at tree in the chroot, with the files as they are here
    (uncommitted changes too), owner's."""
    dest = os.path.join(ch.root, tree.lstrip("/"))
    r = sh(["git", "clone", "--quiet", "--no-hardlinks", SOURCE, dest],
           capture_output=True, text=True)
    expect(r.returncode == 0, "git clone failed: " + r.stderr)
    tar = subprocess.Popen(["tar", "-C", SOURCE, "--exclude=./build", "--exclude=./.git",
                            "--exclude=__pycache__", "-cf", "-", "."], stdout=subprocess.PIPE)
    sh(["tar", "-C", dest, "-xf", "-"], stdin=tar.stdout, check=True)
    tar.wait()
    r = sh(ch.command("chown -R %s:%s %s" % (owner, owner, tree)), capture_output=True, text=True)
    expect(r.returncode == 0, "chown failed: " + r.stderr)


def install_line(ch, target, wanted, unwanted):
    """`sh make.sh TARGET` as the player stops with one line to run as root; that line
    must name the packages wanted and none of unwanted. Returns it."""
    r = sh(ch.command("cd %s && sh make.sh %s" % (TREE, target), user=USER),
           capture_output=True, text=True, stdin=subprocess.DEVNULL)
    out = r.stdout + r.stderr
    expect(r.returncode != 0, "make.sh %s as the player succeeded:\n%s" % (target, out))
    lines = [l.strip() for l in out.splitlines() if "apt-get" in l]
    expect(len(lines) == 1, "want one install line, got:\n" + out)
    m = re.fullmatch(r"su -c 'apt-get update && apt-get install -y --no-install-recommends"
                     r" ([^']*)'", lines[0])
    expect(m is not None, "want su -c '...' (no sudo on a minbase), got:\n" + out)
    named = set(m.group(1).split())
    for pkg in wanted:
        expect(pkg in named, "the install line lacks %s:\n%s" % (pkg, out))
    for pkg in unwanted:
        expect(pkg not in named, "make.sh %s asks for %s:\n%s" % (target, pkg, out))
    return lines[0]


def run_as_root(ch, line, work, name):
    """The printed line, run where the README says: with root's rights (su from root
    asks for no password)."""
    log = os.path.join(work, name + ".log")
    with open(log, "w") as f:
        r = sh(ch.command(line), stdout=f, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    with open(log) as f:
        tail = "\n".join(f.read().splitlines()[-20:])
    expect(r.returncode == 0, "%s failed (%d):\n%s" % (line, r.returncode, tail))


def play_as_player(ch, work):
    """sh make.sh play in a real terminal as the player: builds, starts; then leave."""
    sock = "tp-bare-%d" % os.getpid()
    conf = os.path.join(work, "tmux.conf")
    with open(conf, "w") as f:
        f.write('set -g default-terminal "%s"\nset -g status off\n' % e2e.terminfo_name())
    status = os.path.join(ch.root, "tmp/play-status")
    script = "cd %s && sh make.sh play; echo $? > /tmp/play-status; exec sleep 3600" % TREE
    argv = ch.command(script, user=USER, terminal=True)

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
        step("build, to the intro", began)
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
    folder = os.path.join(ch.root, HOME.lstrip("/"), ".local/share/tramaparole")
    expect(os.path.exists(os.path.join(folder, "parole.dt")), "no game folder made")


def make_test(ch, work, jobs, user):
    """sh make.sh test as user (None: root): two full ctest runs, and the tests skipped
    in them: none for root, those that need root for the player."""
    log = os.path.join(work, "make-test-%s.log" % (user or "root"))
    with open(log, "w") as f:
        tree = TREE if user else ROOT_TREE
        r = sh(ch.command("cd %s && sh make.sh test JOBS=%d" % (tree, jobs), user=user),
               stdout=f, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    with open(log) as f:
        out = f.read()
    tail = "\n".join(out.splitlines()[-40:])
    expect(r.returncode == 0, "make.sh test failed (%d); its log ends:\n%s" % (r.returncode, tail))
    passed = re.findall(r"100% tests passed, 0 tests failed out of (\d+)", out)
    expect(len(passed) == 2, "want two full ctest runs, the log ends:\n" + tail)
    skipped = [l for l in out.splitlines() if "***Skipped" in l or "Not Run" in l]
    names = sorted(n for l in skipped for n in ROOT_ONLY if re.search(r" %s \." % re.escape(n), l))
    want = sorted(() if user is None else ROOT_ONLY * 2)
    expect(len(names) == len(skipped) and names == want,
           "skipped as %s, want %s:\n%s" % (user or "root", want or "none", "\n".join(skipped)))
    return passed


def main(argv):
    ap = argparse.ArgumentParser(description="The quick start on a bare Debian 12 or 13.")
    ap.add_argument("--keep", action="store_true", help="keep the chroot afterwards")
    ap.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1))
    ap.add_argument("--root", help="the folder to make the chroot in (default: TMPDIR)")
    ap.add_argument("suite", nargs="?", default=SUITES[0], choices=SUITES,
                    help="the Debian release (default: %s)" % SUITES[0])
    args = ap.parse_args(argv[1:])

    if os.geteuid() != 0:
        print("SKIPPED: needs root (debootstrap, chroot, mount)")
        return SKIP
    for tool in ("debootstrap", "git", "tmux", "chroot", "mount"):
        if shutil.which(tool) is None:
            print("SKIPPED: %s is not installed" % tool)
            return SKIP
    mirror = os.environ.get("TP_MIRROR") or mirror_from_apt_sources(args.suite)
    if not mirror:
        print("SKIPPED: no Debian archive in the apt sources (set TP_MIRROR)")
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
        r = sh(["debootstrap", "--variant=minbase", args.suite, root, mirror],
               stdout=open(os.path.join(work, "debootstrap.log"), "w"), stderr=subprocess.STDOUT)
        if r.returncode != 0:
            raise Failure("debootstrap failed, see %s/debootstrap.log" % work)
        step("debootstrap minbase", t)
        for tool in ("make", "cmake", "g++", "tmux", "python3"):
            expect(not os.path.exists(os.path.join(root, "usr/bin", tool)),
                   "%s is already on the bare machine" % tool)
        ch.setup()
        add_player(ch)

        t = time.monotonic()
        line = install_line(ch, "play", ("g++", "cmake", "make", "pkg-config",
                                         "libncurses-dev", "libasound2-dev"),
                            ("libgtest-dev", "tmux", "python3", "clang"))
        run_as_root(ch, line, work, "install-play")
        step("make.sh play as the player: installed", t)
        t = time.monotonic()
        play_as_player(ch, work)
        step("make.sh play again, to the farewell", t)
        t = time.monotonic()
        line = install_line(ch, "test", ("libgtest-dev", "tmux", "python3", "locales",
                                         "dpkg-dev", "file", "git", "appstream",
                                         "build-essential"),
                            ("clang", "libclang-rt-dev", "clang-format", "clang-tidy", "g++"))
        run_as_root(ch, line, work, "install-test")
        step("make.sh test as the player: installed", t)
        t = time.monotonic()
        counts = make_test(ch, work, args.jobs, USER)
        step("make.sh test again (%s tests, twice)" % counts[0], t)
        t = time.monotonic()
        add_tree(ch, ROOT_TREE, "root")
        make_test(ch, work, args.jobs, None)
        step("make.sh test as root, nothing skipped", t)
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
