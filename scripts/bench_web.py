#!/usr/bin/env python3
"""Figures of the web edition for the notes (not a test): the size of the page's files,
raw and gzipped; in headless Chromium the time from navigation to the page being ready
and to the game's first frame; and the CPU of the browser's renderer process (and of all
its processes) over a still screen and over idle play.

Usage: scripts/bench_web.py [WEB_DIR] [SECONDS]   (build/web, 20)
Needs what the web test needs: chromium, chromium-driver, python3-selenium.
"""

import gzip
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import web_test  # noqa: E402
from web_test import has  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")


def sizes(web):
    rows, raw, packed = [], 0, 0
    for base, _, names in os.walk(web):
        for n in sorted(names):
            path = os.path.join(base, n)
            data = open(path, "rb").read()
            z = len(gzip.compress(data, 9))
            rows.append((os.path.relpath(path, web), len(data), z))
            raw += len(data)
            packed += z
    return rows, raw, packed


def chrome_processes(root):
    """The browser's processes under chromedriver's pid: pid -> its --type (or browser)."""
    out, todo = {}, [root]
    kids = {}
    for e in os.listdir("/proc"):
        if e.isdigit():
            try:
                st = open("/proc/%s/stat" % e).read()
                ppid = int(st[st.rindex(")") + 2:].split()[1])
                kids.setdefault(ppid, []).append(int(e))
            except OSError:
                pass
    while todo:
        p = todo.pop()
        for k in kids.get(p, []):
            try:
                cmd = open("/proc/%d/cmdline" % k, "rb").read().split(b"\0")
            except OSError:
                continue
            # Chromium writes its arguments back as one line: look for the type in it.
            line = b" ".join(cmd).decode(errors="replace")
            kind = "browser"
            if "--type=" in line:
                kind = line.split("--type=", 1)[1].split()[0]
                if kind == "renderer" and "--top-chrome-webui" in line:
                    kind = "renderer(browser ui)"
            out[k] = kind
            todo.append(k)
    return out


def cpu(pid):
    try:
        st = open("/proc/%d/stat" % pid).read()
    except OSError:
        return 0.0
    f = st[st.rindex(")") + 2:].split()
    return (int(f[11]) + int(f[12])) / TICK


def measure(procs, secs):
    before = {p: cpu(p) for p in procs}
    t = time.monotonic()
    time.sleep(secs)
    span = time.monotonic() - t
    used = {p: cpu(p) - before[p] for p in procs}
    by_kind = {}
    for p, v in used.items():
        by_kind[procs[p]] = by_kind.get(procs[p], 0) + 100 * v / span
    return by_kind


def shares(by_kind):
    total = sum(by_kind.values())
    return ", ".join("%s %.2f" % kv for kv in sorted(by_kind.items())) + ", all %.2f" % total


def main(argv):
    web = argv[1] if len(argv) > 1 else "build/web"
    secs = float(argv[2]) if len(argv) > 2 else 20
    rows, raw, packed = sizes(web)
    print("Files of the page (%s):" % web)
    for name, n, z in rows:
        print("  %-24s %8d bytes  %8d gzip" % (name, n, z))
    print("  %-24s %8d bytes  %8d gzip" % ("total", raw, packed))

    suite = web_test.Suite(web, os.path.join(HERE, ".."), None)
    suite.start_server()
    try:
        p = suite.page("bench")
        p.d.get(suite.url)
        p.wait_for("ready", lambda: p.js("return document.body.classList.contains('ready')"),
                   timeout=20)
        p.keys("x")
        p.wait_for("a frame", lambda: p.js("return window.tramaparole.timing().first_frame"))
        t = p.js("return window.tramaparole.timing()")
        fcp = p.js("const e = performance.getEntriesByName('first-contentful-paint');"
                   "return e.length ? e[0].startTime : 0;")
        print("From navigation: first paint %.0f ms, ready (game and files loaded) %.0f ms,"
              " first frame of the game %.0f ms (a key sent when ready)"
              % (fcp, t["ready"], t["first_frame"]))
        procs = chrome_processes(p.d.service.process.pid)
        web_test.to_search_type(p)
        # The browser keeps the audio output a few seconds after the last tone.
        time.sleep(12)
        print("Still screen (search type waiting for a key), %.0f s, %% of a core: %s"
              % (secs, shares(measure(procs, secs))))
        web_test.to_play(p)
        time.sleep(12)
        print("Idle play (clock, scrolling texts, cursor), %.0f s, %% of a core: %s"
              % (secs, shares(measure(procs, secs))))
        p.close()
    finally:
        suite.stop_server()


if __name__ == "__main__":
    main(sys.argv)
