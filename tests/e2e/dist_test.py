#!/usr/bin/env python3
"""The release: make dist twice gives the same tarball, holding what builds and tests the
game and not the grown fuzz corpus; with debian/ beside it, dpkg-source makes the source
package, and dpkg-buildpackage (without the tests: nocheck) the binary packages, the same
bytes from two folders of different names.

Usage: dist_test.py SOURCE_DIR [--source-only]
Exit status 0 when it passed, 1 on a failure, 77 where the tree is no git checkout or git,
dpkg-source or (without --source-only) dpkg-buildpackage and debhelper are missing.
"""

import filecmp
import hashlib
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile

NAME = "tramaparole-4.1"
SKIP = 77


class Failure(Exception):
    pass


def expect(cond, message):
    if not cond:
        raise Failure(message)


def run(cmd, cwd=None, env=None):
    r = subprocess.run(cmd, cwd=cwd, env=env, capture_output=True, text=True)
    if r.returncode != 0:
        raise Failure("%s failed (%d):\n%s%s" % (" ".join(cmd), r.returncode,
                                                   r.stdout[-4000:], r.stderr[-4000:]))
    return r.stdout


def make_dist(source, out):
    printed = run(["sh", os.path.join(source, "scripts/dist.sh"), out])
    path = os.path.join(out, NAME + ".tar.gz")
    with open(path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    expect(printed.split() == [digest, NAME + ".tar.gz"],
           "dist.sh printed %r, the tarball's SHA-256 is %s" % (printed, digest))
    return path


def check_tarball(path, source):
    with tarfile.open(path) as tar:
        members = tar.getmembers()
    names = [m.name for m in members]
    expect(all(n == NAME or n.startswith(NAME + "/") for n in names),
           "not everything is under %s/" % NAME)
    expect(len({m.mtime for m in members}) == 1, "the files' dates differ")
    for m in members:
        expect(m.uid == 0 and m.gid == 0, "%s is not root's" % m.name)
        expect(m.mode & 0o022 == 0, "%s is writable by others (%o)" % (m.name, m.mode))
    for want in ("CMakeLists.txt", "LICENSE", "NEWS", "data/parole.dt", "docs/tramaparole.6",
                 "docs/invalid.tramaparole.tramaparole.metainfo.xml", "tests/install_test.cpp", "tests/e2e/e2e.py",
                 "fuzz/run.sh", "scripts/tramaparole.in", "web/CMakeLists.txt"):
        expect(NAME + "/" + want in names, "%s is not in the tarball" % want)
    # The crash inputs fuzz/run.sh check replays stay; the grown corpus does not.
    crashes = sorted(os.listdir(os.path.join(source, "fuzz/crashes")))
    shipped = sorted(n.rsplit("/", 1)[1] for n in names if "/fuzz/crashes/" in n)
    expect(crashes == shipped, "crash inputs shipped: %s, kept: %s" % (shipped, crashes))
    for gone in ("fuzz/corpus", "debian", ".ci", ".git"):
        expect(not any(n == NAME + "/" + gone or n.startswith(NAME + "/" + gone + "/")
                       for n in names), "%s is in the tarball" % gone)


def unpack(tarball, source, folder):
    """The tarball as Debian's orig tarball in folder, unpacked, with debian/ added."""
    os.makedirs(folder)
    orig = os.path.join(folder, "tramaparole_4.1.orig.tar.gz")
    shutil.copy(tarball, orig)
    with tarfile.open(orig) as tar:
        tar.extractall(folder)
    tree = os.path.join(folder, NAME)
    shutil.copytree(os.path.join(source, "debian"), os.path.join(tree, "debian"))
    return tree


def build_binary(tree):
    env = dict(os.environ, DEB_BUILD_OPTIONS="nocheck parallel=4", DEB_BUILD_PROFILES="nocheck")
    run(["dpkg-buildpackage", "-b", "-us", "-uc", "-Pnocheck"], cwd=tree, env=env)
    folder = os.path.dirname(tree)
    return sorted(f for f in os.listdir(folder) if f.endswith(".deb"))


def main(argv):
    if len(argv) not in (2, 3) or argv[2:] not in ([], ["--source-only"]):
        print(__doc__)
        return 2
    source = os.path.abspath(argv[1])
    source_only = argv[2:] == ["--source-only"]
    if not os.path.exists(os.path.join(source, ".git")) or shutil.which("git") is None:
        print("SKIPPED: the release is made from a git checkout")
        return SKIP
    tools = ["dpkg-source"] + ([] if source_only else ["dpkg-buildpackage", "dh"])
    for tool in tools:
        if shutil.which(tool) is None:
            print("SKIPPED: %s is not installed" % tool)
            return SKIP
    tmp = tempfile.mkdtemp(prefix="tp-dist-")
    try:
        one = make_dist(source, os.path.join(tmp, "one"))
        two = make_dist(source, os.path.join(tmp, "two"))
        expect(filecmp.cmp(one, two, shallow=False), "two make dist differ")
        check_tarball(one, source)
        tree = unpack(one, source, os.path.join(tmp, "a"))
        run(["dpkg-source", "-b", NAME], cwd=os.path.dirname(tree))
        for f in ("tramaparole_4.1-1.dsc", "tramaparole_4.1-1.debian.tar.xz"):
            expect(os.path.exists(os.path.join(tmp, "a", f)), "dpkg-source made no %s" % f)
        if not source_only:
            first = build_binary(tree)
            other = unpack(one, source, os.path.join(tmp, "another-folder", "b"))
            second = build_binary(other)
            expect(first == second and "tramaparole_4.1-1_%s.deb"
                   % run(["dpkg", "--print-architecture"]).strip() in first,
                   "packages made: %s and %s" % (first, second))
            for deb in first:
                expect(filecmp.cmp(os.path.join(tmp, "a", deb),
                                   os.path.join(tmp, "another-folder", "b", deb), shallow=False),
                       "%s differs between the two folders" % deb)
    except Failure as e:
        print("FAIL: %s" % e)
        return 1
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("PASS: the same tarball twice%s" %
          ("" if source_only else ", the same packages from two folders"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
