#!/usr/bin/env python3
"""The Debian package: made with cpack from a build folder, read back with dpkg-deb
(its fields and files, the icon, the changelog in Debian's format, the stripped game),
unpacked into a temporary root and played there through its launcher, in tmux, from the
intro to the farewell, in a new player's home.

Usage: deb_test.py BUILD_DIR SOURCE_DIR
Exit status 0 when it passed, 1 on a failure, 77 where dpkg-deb, dpkg-shlibdeps,
dpkg-parsechangelog, readelf or tmux is missing.
"""

import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import Failure, expect  # noqa: E402


def run(*cmd):
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        raise Failure("%s failed (%d):\n%s%s" % (" ".join(cmd), r.returncode, r.stdout, r.stderr))
    return r.stdout


def read(path, mode="rb"):
    with open(path, mode) as f:
        return f.read()


def build_package(build, out):
    run("cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out)
    arch = run("dpkg", "--print-architecture").strip()
    debs = [f for f in os.listdir(out) if f.endswith(".deb")]
    expect(debs == ["tramaparole_4.1_%s.deb" % arch], "packages made: %s" % debs)
    return os.path.join(out, debs[0])


def cached_maintainer(build):
    """The maintainer the build tree was configured with, or the authors without one."""
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("TP_MAINTAINER:STRING="):
                return line.split("=", 1)[1].rstrip("\n") or "the TRAMAPAROLE authors"
    raise Failure("TP_MAINTAINER is not in the build tree's cache")


def check_fields(deb, maintainer):
    fields = {}
    for line in run("dpkg-deb", "--info", deb).splitlines():
        m = re.match(r" ([A-Za-z-]+): (.*)", line)
        if m:
            fields[m.group(1)] = m.group(2)
    for name, want in (("Package", "tramaparole"), ("Version", "4.1"), ("Section", "games"),
                       ("Architecture", run("dpkg", "--print-architecture").strip())):
        expect(fields.get(name) == want, "%s: %r, want %r" % (name, fields.get(name), want))
    depends = [re.split(r"[ (]", d.strip())[0] for d in fields.get("Depends", "").split(",")]
    expect(any(d.startswith("libtinfo") for d in depends),
           "Depends names no libtinfo package: %r" % fields.get("Depends"))
    # The sound library is loaded at the first tone: recommended, the game plays without.
    recommends = [re.split(r"[ (]", d.strip())[0] for d in fields.get("Recommends", "").split(",")]
    expect(any(d.startswith("libasound2") for d in recommends),
           "Recommends names no libasound2 package: %r" % fields.get("Recommends"))
    expect(fields.get("Description", "").strip() != "", "no Description")
    expect(fields.get("Maintainer") == maintainer,
           "Maintainer: %r, want the build's %r" % (fields.get("Maintainer"), maintainer))


def check_contents(deb, source):
    entries = {}
    for line in run("dpkg-deb", "--contents", deb).splitlines():
        perm, owner, _size, _date, _time, path = line.split(None, 5)
        entries[path.rstrip("/")] = (perm, owner)
    want = {
        "./usr/games/tramaparole": "-rwxr-xr-x",
        "./usr/libexec/tramaparole/tramaparole": "-rwxr-xr-x",
        "./usr/share/man/man6/tramaparole.6.gz": "-rw-r--r--",
        "./usr/share/applications/tramaparole.desktop": "-rw-r--r--",
        "./usr/share/doc/tramaparole/copyright": "-rw-r--r--",
        "./usr/share/doc/tramaparole/changelog.gz": "-rw-r--r--",
        "./usr/share/doc/tramaparole/NEWS.gz": "-rw-r--r--",
        "./usr/share/icons/hicolor/48x48/apps/tramaparole.png": "-rw-r--r--",
        "./usr/share/icons/hicolor/scalable/apps/tramaparole.svg": "-rw-r--r--",
        "./usr/share/lintian/overrides/tramaparole": "-rw-r--r--",
        "./usr/share/metainfo/invalid.tramaparole.tramaparole.metainfo.xml": "-rw-r--r--",
    }
    for name in os.listdir(os.path.join(source, "data")):
        want["./usr/share/games/tramaparole/" + name] = "-rw-r--r--"
    for path, perm in sorted(want.items()):
        expect(path in entries, "%s is not in the package" % path)
        expect(entries[path][0] == perm, "%s has mode %s, want %s" % (path, entries[path][0], perm))
    for path, (perm, owner) in sorted(entries.items()):
        expect(owner == "root/root", "%s belongs to %s" % (path, owner))
        expect(path == "." or path == "./usr" or path.startswith("./usr/"),
               "%s lies outside /usr" % path)


def png_size(data):
    """Width and height from a PNG's header, or None when it is no PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def check_changelog(share, source, maintainer):
    """Debian's changelog, made from NEWS: dpkg reads it, and its entry says what NEWS
    says, word for word."""
    doc = os.path.join(share, "doc/tramaparole")
    expect(gzip.decompress(read(os.path.join(doc, "NEWS.gz"))) ==
           read(os.path.join(source, "NEWS")), "NEWS.gz is not NEWS")
    text = gzip.decompress(read(os.path.join(doc, "changelog.gz"))).decode()
    plain = os.path.join(os.path.dirname(doc), "changelog.txt")
    with open(plain, "w") as f:
        f.write(text)
    # A signature without an address, as a build without a maintainer makes, is one
    # that dpkg cannot read (and lintian reports).
    signed = maintainer if re.search(r" <[^<>@ ]+@[^<>@ ]+>$", maintainer) else ""
    for field, want in (("Source", "tramaparole"), ("Version", "4.1"),
                        ("Distribution", "unstable"), ("Maintainer", signed)):
        got = run("dpkg-parsechangelog", "-l", plain, "-S", field).strip()
        expect(got == want, "changelog %s: %r, want %r" % (field, got, want))
    os.remove(plain)
    for line in text.splitlines():
        expect(len(line) <= 80, "changelog line over 80 columns: %r" % line)
    news = read(os.path.join(source, "NEWS"), "r")
    release = re.split(r"\n\S+\n-+\n", news)[1]  # the newest, up to the next one
    items = [" ".join(i.split()) for i in re.split(r"^- ", release, flags=re.M)[1:]]
    entry = text.split("\n\n", 2)[1]
    changes = [" ".join(i.split()) for i in re.split(r"^  \* ", entry, flags=re.M)[1:]]
    expect(changes == items, "the changelog's items are not those of NEWS:\n%s" % text)


def check_icon(share, source, entry):
    """The desktop entry's icon, in the hicolor theme: the SVG and its 48 px PNG."""
    expect(entry.get("Icon") == "tramaparole", "desktop entry Icon=%r" % entry.get("Icon"))
    icons = os.path.join(share, "icons/hicolor")
    expect(read(os.path.join(icons, "scalable/apps/tramaparole.svg")) ==
           read(os.path.join(source, "docs/tramaparole.svg")), "the SVG icon differs")
    size = png_size(read(os.path.join(icons, "48x48/apps/tramaparole.png")))
    expect(size == (48, 48), "the 48x48 icon is %s" % (size,))


def check_metainfo(root, share):
    """What software centres read: valid AppStream, pedantically, the whole installed tree
    (the file named after its ID, the desktop entry and icon it launches)."""
    path = os.path.join(share, "metainfo/invalid.tramaparole.tramaparole.metainfo.xml")
    text = read(path, "r")
    for summary in ("<summary>", '<summary xml:lang="it">'):
        expect(summary in text, "the metainfo has no %s" % summary)
    expect("<launchable type=\"desktop-id\">tramaparole.desktop</launchable>" in text,
           "the metainfo does not launch the desktop entry")
    r = subprocess.run(["appstreamcli", "validate-tree", "--no-net", "--pedantic", root],
                       capture_output=True, text=True)
    # Each issue a line "  W: ID:LINE: TAG ...". The one warning let pass is the homepage
    # the game has none of yet (AppStream 1.0 warns of it, 0.16 does not).
    issues = re.findall(r"^\s*([EWIP]): \S+ (\S+)", r.stdout, re.M)
    bad = [i for i in issues if i[0] in "EW" and i[1] != "url-homepage-missing"]
    expect(r.returncode == 0 or (issues and not bad),
           "appstreamcli validate-tree --pedantic:\n%s%s" % (r.stdout, r.stderr))


def check_stripped(root):
    """The installed game carries no symbols and none of the sections Debian strips."""
    game = os.path.join(root, "usr/libexec/tramaparole/tramaparole")
    sections = run("readelf", "-S", "-W", game)
    for name in (".symtab", ".debug_info", ".comment"):
        expect(" %s " % name not in sections, "the installed game has a %s section" % name)


def check_files(root, source, maintainer):
    share = os.path.join(root, "usr/share")
    entry = {}
    for line in read(os.path.join(share, "applications/tramaparole.desktop"), "r").splitlines():
        if "=" in line:
            k, v = line.split("=", 1)
            entry[k] = v
    for k, v in (("Type", "Application"), ("Exec", "tramaparole"), ("Terminal", "true"),
                 ("Categories", "Game;LogicGame;")):
        expect(entry.get(k) == v, "desktop entry %s=%r, want %r" % (k, entry.get(k), v))
    expect(read(os.path.join(share, "doc/tramaparole/copyright")) ==
           read(os.path.join(source, "LICENSE")), "the copyright file is not the licence")
    expect(gzip.decompress(read(os.path.join(share, "man/man6/tramaparole.6.gz"))) ==
           read(os.path.join(source, "docs/tramaparole.6")), "the manual page differs")
    check_icon(share, source, entry)
    check_metainfo(root, share)
    check_changelog(share, source, maintainer)
    check_stripped(root)


def play(root, source, home, slow):
    """The launcher makes the new player's folder from the installed files and starts the
    game there; Esc and "s" on the title screen end it with the farewell."""
    suite = e2e.Suite(os.path.join(root, "usr/games/tramaparole"), source)
    suite.slow = slow
    g = suite.game("deb")
    g.env = "HOME='%s' XDG_DATA_HOME=" % home
    try:
        g.start()
        e2e.to_title(g)
        g.keys("Escape")
        g.wait_for("the exit question", lambda s: s.has(9, 8, "Esci al DOS (S/N)?"))
        g.keys("s")
        st = g.wait_exit()
        s = g.screen()
        expect(st == 0, "exit status %s after the farewell; stderr: %s" % (st, g.stderr()), s)
        expect(any("Grazie per aver giocato a" in s.row(r) for r in range(1, e2e.ROWS + 1)),
               "no farewell", s)
    finally:
        g.stop()
    folder = os.path.join(home, ".local/share/tramaparole")
    data = os.path.join(root, "usr/share/games/tramaparole")
    for name in sorted(os.listdir(data)):
        expect(os.path.exists(os.path.join(folder, name)),
               "%s was not copied into the player's folder" % name)
        if name.startswith("parole"):
            expect(read(os.path.join(folder, name)) == read(os.path.join(data, name)),
                   "%s in the player's folder differs from the installed one" % name)


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    for tool in ("dpkg-deb", "dpkg-shlibdeps", "dpkg-parsechangelog", "readelf", "tmux",
                 "appstreamcli"):
        if shutil.which(tool) is None:
            print("SKIPPED: %s is not installed" % tool)
            return e2e.SKIP
    build, source = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    tmp = tempfile.mkdtemp(prefix="tp-deb-")
    try:
        maintainer = cached_maintainer(build)
        deb = build_package(build, os.path.join(tmp, "out"))
        check_fields(deb, maintainer)
        check_contents(deb, source)
        root = os.path.join(tmp, "root")
        run("dpkg-deb", "-x", deb, root)
        check_files(root, source, maintainer)
        play(root, source, os.path.join(tmp, "home"), 3.0 if "asan" in build else 1.0)
    except Failure as e:
        print("FAIL: %s" % e)
        return 1
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("PASS %s" % os.path.basename(deb))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
