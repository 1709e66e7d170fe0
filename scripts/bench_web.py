#!/usr/bin/env python3
"""Figures of the web edition for the notes (not a test), side by side in one run: this
build of the page (A) and, given, another (B, an older build), each in a headless Chromium
of its own, served gzipped as a static server would.

- First visit: the requests the page makes until the game's first frame, their bytes raw
  and gzipped, the time from navigation to the page ready and to the first frame (a key
  sent at once), on loopback and with the network emulated at 50 ms latency and 1.6 Mbit/s
  (the median of three visits each, in turn).
- Idle play and a still screen (the search type), the same seconds for all pages at once:
  the game's frames, the canvas frames (animation frames that painted), the timers that
  fired, and the CPU of each browser's renderer (and of all its processes), against a floor
  page that draws the same number of cells at the game's rate of frames.

Usage: scripts/bench_web.py [--before WEB_DIR_B] [WEB_DIR] [SECONDS]   (build/web, 10)
Needs what the web test needs: chromium, chromium-driver, python3-selenium.
"""

import functools
import gzip
import http.server
import os
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import web_test  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")
VISITS = 3
SLOW = {"offline": False, "latency": 50, "downloadThroughput": 1600000 / 8,
        "uploadThroughput": 1600000 / 8}

# Counts, in every page: canvas frames (animation frames in which something was painted)
# and timers fired.
COUNTERS = """
(() => {
  const c = { canvas: 0, timers: 0, painted: false };
  window.__bench = c;
  const proto = CanvasRenderingContext2D.prototype;
  for (const m of ['fillRect', 'fillText']) {
    const f = proto[m];
    proto[m] = function (...a) { c.painted = true; return f.apply(this, a); };
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (f) => raf((t) => {
    c.painted = false;
    f(t);
    if (c.painted) c.canvas++;
  });
  const st = window.setTimeout.bind(window);
  window.setTimeout = (f, d, ...a) => st(() => { c.timers++; f(...a); }, d);
  const si = window.setInterval.bind(window);
  window.setInterval = (f, d, ...a) => si(() => { c.timers++; f(...a); }, d);
})();
"""

# The floor: a canvas of the game's size on which the same number of cells is drawn, each
# frame, at the game's rate (?w=canvas width&h=height&rate=frames a second&cells=cells).
FLOOR = b"""<!doctype html><meta charset="utf-8"><body style="margin:0;background:#000">
<canvas id="c"></canvas><script>
const q = new URLSearchParams(location.search);
const c = document.getElementById('c');
c.width = +q.get('w'); c.height = +q.get('h');
const ctx = c.getContext('2d', { alpha: false });
const w = c.width / 80, h = c.height / 25;
ctx.font = Math.round(w * 1.7) + 'px monospace';
ctx.textAlign = 'center'; ctx.textBaseline = 'middle';
const cells = +q.get('cells');
let n = 0;
function draw() {
  n++;
  for (let i = 0; i < cells; i++) {
    const x = (40 + i % 40) * w, y = (24 - Math.floor(i / 40)) * h;
    ctx.fillStyle = '#000000'; ctx.fillRect(x, y, w, h);
    ctx.fillStyle = '#ffff55'; ctx.fillText(String.fromCharCode(48 + (n + i) % 10), x + w / 2, y + h / 2);
  }
}
setInterval(() => requestAnimationFrame(draw), 1000 / +q.get('rate'));
</script>
"""


class Handler(http.server.SimpleHTTPRequestHandler):
    """Static files, gzipped where the browser takes it; /floor.html from memory."""

    def do_GET(self):
        path = self.path.split("?")[0]
        if path == "/floor.html":
            return self.reply(FLOOR, "text/html")
        local = self.translate_path(path)
        if os.path.isdir(local):
            local = os.path.join(local, "index.html")
        if not os.path.isfile(local):
            self.send_error(404)
            return None
        with open(local, "rb") as f:
            data = f.read()
        ext = os.path.splitext(local)[1]
        kind = {".wasm": "application/wasm", ".js": "text/javascript", ".html": "text/html",
                ".css": "text/css", ".svg": "image/svg+xml", ".png": "image/png",
                ".webmanifest": "application/manifest+json"}.get(ext, "application/octet-stream")
        return self.reply(data, kind)

    def reply(self, data, kind):
        zipped = "gzip" in self.headers.get("Accept-Encoding", "")
        body = gzip.compress(data, 9) if zipped else data
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-cache")
        if zipped:
            self.send_header("Content-Encoding", "gzip")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Server:
    def __init__(self, root):
        self.httpd = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Handler, directory=root))
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        self.httpd.shutdown()


class Suite(web_test.Suite):
    """web_test's browsers, on our server."""

    def __init__(self, url):
        super().__init__(HERE, os.path.join(HERE, ".."), None)
        self.url = url


def browser(suite, name):
    p = suite.page(name)
    p.d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": COUNTERS})
    return p


def chrome_processes(root):
    """The browser's processes under chromedriver's pid: pid -> its --type (or browser)."""
    out, todo, kids = {}, [root], {}
    for e in os.listdir("/proc"):
        if e.isdigit():
            try:
                st = open("/proc/%s/stat" % e).read()
                kids.setdefault(int(st[st.rindex(")") + 2:].split()[1]), []).append(int(e))
            except OSError:
                pass
    while todo:
        for k in kids.get(todo.pop(), []):
            try:
                line = b" ".join(open("/proc/%d/cmdline" % k, "rb").read().split(b"\0"))
            except OSError:
                continue
            line = line.decode(errors="replace")
            kind = line.split("--type=", 1)[1].split()[0] if "--type=" in line else "browser"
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


def first_visit(suite, name, path, web, slow):
    """Navigation to the first frame, a key sent at once: requests, bytes, times."""
    p = browser(suite, name)
    try:
        if slow:
            p.d.execute_cdp_cmd("Network.enable", {})
            p.d.execute_cdp_cmd("Network.emulateNetworkConditions", SLOW)
        p.d.get(suite.url + path)
        p.keys("x")
        p.wait_for("the first frame", lambda: p.js(
            "return window.tramaparole.timing().first_frame"), timeout=30)
        t = p.js("return window.tramaparole.timing()")
        urls = p.js("return performance.getEntriesByType('resource')"
                    ".filter((e) => e.startTime < window.tramaparole.timing().first_frame)"
                    ".map((e) => e.name)")
        raw = packed = 0
        for u in [suite.url + path] + urls:
            rel = u.split("?")[0][len(suite.url + path):] or "index.html"
            f = os.path.join(web, rel)
            if os.path.isfile(f):
                data = open(f, "rb").read()
                raw += len(data)
                packed += len(gzip.compress(data, 9))
        return {"requests": 1 + len(urls), "raw": raw, "gzip": packed, "ready": t["ready"],
                "first_frame": t["first_frame"]}
    finally:
        p.close()
        suite.pages.remove(p)


def sample(pages):
    """Counters and CPU of every page now."""
    out = {}
    for name, (p, procs) in pages.items():
        c = p.js("return [window.__bench.canvas, window.__bench.timers,"
                 " window.tramaparole ? window.tramaparole.frames().length : 0]")
        used = {}
        for pid, kind in procs.items():
            used[kind] = used.get(kind, 0) + cpu(pid)
        out[name] = (c, used, time.monotonic())
    return out


def window(pages, secs):
    a = sample(pages)
    time.sleep(secs)
    b = sample(pages)
    rows = {}
    for name in pages:
        (c0, u0, t0), (c1, u1, t1) = a[name], b[name]
        span = t1 - t0
        cpu_share = {k: 100 * (u1[k] - u0.get(k, 0)) / span for k in u1}
        rows[name] = {"canvas": c1[0] - c0[0], "timers": c1[1] - c0[1], "game": c1[2] - c0[2],
                      "span": span, "renderer": cpu_share.get("renderer", 0),
                      "all": sum(cpu_share.values())}
    return rows


def show(title, rows, order):
    print(title)
    for name in order:
        r = rows[name]
        s = r["span"]
        print("  %-7s game frames %5.1f/s  canvas frames %5.1f/s (%d for %d, limit %d)"
              "  timers %5.1f/s  renderer %.2f %%  all processes %.2f %%"
              % (name, r["game"] / s, r["canvas"] / s, r["canvas"], r["game"],
                 int(1.05 * r["game"] + 1), r["timers"] / s, r["renderer"], r["all"]))


def ratio(a, b):
    return "%.2fx" % (a / b) if b else "-"


def main(argv):
    args = argv[1:]
    before = None
    if args[:1] == ["--before"]:
        before = os.path.abspath(args[1])
        args = args[2:]
    web = os.path.abspath(args[0] if args else "build/web")
    secs = float(args[1]) if len(args) > 1 else 10
    editions = {"A": web}
    if before:
        editions["B"] = before
    root = os.path.commonpath(list(editions.values()))
    server = Server(root)
    suite = Suite(server.url)
    path = {k: os.path.relpath(v, root) + "/" for k, v in editions.items()}
    try:
        print("A: %s%s" % (web, "\nB: %s" % before if before else ""))
        # Three visits of each, in turn; the median by first frame.
        visits = {}
        for slow in (False, True):
            runs = {name: [] for name in editions}
            for _ in range(VISITS):
                for name, w in editions.items():
                    runs[name].append(first_visit(suite, "visit" + name, path[name], w, slow))
            for name in editions:
                visits[(name, slow)] = sorted(runs[name], key=lambda v: v["first_frame"])[VISITS // 2]
        for slow in (False, True):
            print("First visit%s, navigation to the game's first frame:"
                  % (" at 50 ms and 1.6 Mbit/s" if slow else " on loopback"))
            for name in editions:
                v = visits[(name, slow)]
                print("  %s  %2d requests, %7d bytes, %6d gzip; ready %5.0f ms, first frame %5.0f ms"
                      % (name, v["requests"], v["raw"], v["gzip"], v["ready"], v["first_frame"]))
            if before:
                a, b = visits[("A", slow)], visits[("B", slow)]
                print("  A/B  requests %s, gzip bytes %s, first frame %s" % (
                    ratio(a["requests"], b["requests"]), ratio(a["gzip"], b["gzip"]),
                    ratio(a["first_frame"], b["first_frame"])))

        pages = {}
        for name in editions:
            p = browser(suite, "idle" + name)
            p.d.get(suite.url + path[name])
            p.wait_for("ready", lambda p=p: p.js(
                "return document.body.classList.contains('ready')"), timeout=20)
            p.keys("x")
            web_test.to_search_type(p)
            p.js("window.tramaparole.record()")
            pages[name] = (p, chrome_processes(p.d.service.process.pid))
        # The browser keeps the audio output a few seconds after the last tone.
        time.sleep(8)
        still = window(pages, secs)
        show("Still screen (search type waiting for a key), %.0f s:" % secs, still, editions)
        for name in editions:
            web_test.to_play(pages[name][0])
        time.sleep(8)
        # The floor, at the rate of A's game frames.
        pre = window({"A": pages["A"]}, 3)["A"]
        size = pages["A"][0].js("const c = document.getElementById('console');"
                                "return [c.width, c.height]")
        rate = max(1.0, pre["game"] / pre["span"])
        f = browser(suite, "floor")
        f.d.get("%sfloor.html?w=%d&h=%d&rate=%.2f&cells=16" % (server.url, size[0], size[1], rate))
        pages["floor"] = (f, chrome_processes(f.d.service.process.pid))
        time.sleep(3)
        idle = window(pages, secs)
        show("Idle play (clock, scrolling texts, cursor), %.0f s, floor: 16 cells at %.1f frames/s:"
             % (secs, rate), idle, list(editions) + ["floor"])
        fl = idle["floor"]["renderer"]
        for name in editions:
            print("  %s renderer / floor %s" % (name, ratio(idle[name]["renderer"], fl)))
        if before:
            a, b = idle["A"], idle["B"]
            print("  A/B canvas frames a game frame %s, renderer %s" % (
                ratio(a["canvas"] / max(1, a["game"]), b["canvas"] / max(1, b["game"])),
                ratio(a["renderer"], b["renderer"])))
    finally:
        for p in suite.pages:
            p.close()
        server.stop()


if __name__ == "__main__":
    main(sys.argv)
