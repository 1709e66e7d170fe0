#!/usr/bin/env python3
"""Figures of the web edition for the notes (not a test), side by side in one run: this
build of the page (A) and, given, another (B, an older build), each in a headless Chromium
of its own, served gzipped as a static server would (validators, and 304 for a copy that
is still the server's).

- First visit: the responses the server sent and every byte of them (status lines and
  headers included), until the game's first frame and until the service worker's install
  has ended, the bodies' gzip and raw bytes, and the time from navigation to the page ready
  and to the first frame (a key sent at once); on loopback, and on a slow link emulated in
  the server itself, so that the worker's requests share it too: 50 ms before each
  response, and one link of 1.6 Mbit/s for every body of every connection. Against it, a
  floor page that loads the same files the game's first frame needed over the same link
  and then draws once (the median of three visits each, in turn).
- Idle play and a still screen (the search type), the same seconds for all pages at once,
  nothing recorded: the game's frames, the canvas frames (animation frames that painted),
  the timers that fired, the layouts, the CPU of each browser's renderer (and of all its
  processes), and the JS heap after a forced collection, against a floor page that draws
  the same number of cells at the game's rate of frames.

Usage: scripts/bench_web.py [--before WEB_DIR_B] [WEB_DIR] [SECONDS]   (build/web, 10)
Needs what the web test needs: chromium, chromium-driver, python3-selenium.
"""

import email.utils
import functools
import gzip
import hashlib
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
LATENCY = 0.050  # before each response, on the slow link
RATE = 1600000 / 8  # bytes a second, for all bodies together

# Counts, in every page: canvas frames (animation frames in which something was painted)
# and timers fired.
COUNTERS = """
(() => {
  const c = { canvas: 0, timers: 0, game: 0, painted: false };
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

# The floor of a first visit: the same files as the game's first frame needed, fetched at
# once, then one canvas frame drawn (?files=comma-separated addresses).
FLOOR_VISIT = b"""<!doctype html><meta charset="utf-8"><body style="margin:0;background:#000">
<canvas id="c" width="640" height="400"></canvas><script>
const files = new URLSearchParams(location.search).get('files').split(',');
Promise.all(files.map((f) => fetch(f).then((r) => r.arrayBuffer()))).then(() => {
  requestAnimationFrame(() => {
    const ctx = document.getElementById('c').getContext('2d');
    ctx.fillStyle = '#ffff55';
    ctx.fillText('TRAMAPAROLE', 10, 20);
    window.__floorFrame = performance.now();
  });
});
</script>
"""


class Link:
    """What the server sent, and the slow link when it is on: a wait before each
    response, and one line of RATE bytes a second that every body shares."""

    def __init__(self):
        self.lock = threading.Lock()
        self.slow = False
        self.free_at = 0.0
        self.reset()

    def reset(self):
        with self.lock:
            self.sent = 0
            self.bodies = 0
            self.responses = []

    def counted(self, path, status, head, body):
        with self.lock:
            self.sent += head + body
            self.bodies += body
            self.responses.append((path, status, head + body))

    def send(self, out, data):
        """Writes data, at the link's rate when it is slow."""
        if not self.slow:
            out.write(data)
            return
        for i in range(0, len(data), 1460):
            part = data[i:i + 1460]
            with self.lock:
                start = max(time.monotonic(), self.free_at)
                self.free_at = start + len(part) / RATE
                due = self.free_at
            time.sleep(max(0.0, due - time.monotonic()))
            out.write(part)


LINK = Link()


class Handler(http.server.SimpleHTTPRequestHandler):
    """Static files, gzipped where the browser takes it, with a validator (ETag and
    Last-Modified) and 304 for a copy that is still ours; the floor pages from memory."""

    def do_GET(self):
        path = self.path.split("?")[0]
        if LINK.slow:
            time.sleep(LATENCY)
        if path == "/floor.html":
            return self.reply(FLOOR, "text/html")
        if path == "/floor_visit.html":
            return self.reply(FLOOR_VISIT, "text/html")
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
        tag = '"%s"' % hashlib.sha256(data).hexdigest()[:16]
        modified = email.utils.formatdate(os.path.getmtime(local), usegmt=True)
        since = self.headers.get("If-Modified-Since")
        try:
            unchanged = since and email.utils.parsedate_to_datetime(since).timestamp() >= int(
                os.path.getmtime(local))
        except (TypeError, ValueError):
            unchanged = False
        match = self.headers.get("If-None-Match")
        if match == tag or (match is None and unchanged):
            return self.reply(b"", kind, 304, tag, modified)
        return self.reply(data, kind, 200, tag, modified)

    def reply(self, data, kind, status=200, tag=None, modified=None):
        zipped = "gzip" in self.headers.get("Accept-Encoding", "") and status == 200
        body = gzip.compress(data, 9) if zipped else data
        self.send_response(status)
        self.send_header("Content-Type", kind)
        if status == 200:
            self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-cache")
        if tag:
            self.send_header("ETag", tag)
            self.send_header("Last-Modified", modified)
        if zipped:
            self.send_header("Content-Encoding", "gzip")
        self._headers_buffer.append(b"\r\n")
        head = b"".join(self._headers_buffer)
        self._headers_buffer = []
        self.wfile.write(head)
        LINK.send(self.wfile, body)
        LINK.counted(self.path, status, len(head), len(body))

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


def sent_so_far():
    with LINK.lock:
        return {"responses": len(LINK.responses), "sent": LINK.sent, "bodies": LINK.bodies,
                "list": list(LINK.responses)}


def first_visit(suite, name, path, slow):
    """Navigation to the first frame, a key sent at once, then the worker's install to its
    end: what the server sent by each, the times."""
    p = browser(suite, name)
    LINK.slow = slow
    LINK.reset()
    try:
        p.d.get(suite.url + path)
        p.keys("x")
        p.wait_for("the first frame", lambda: p.js(
            "return window.tramaparole.timing().first_frame"), timeout=60)
        by_frame = sent_so_far()
        t = p.js("return window.tramaparole.timing()")
        p.d.execute_async_script(
            "const done = arguments[0];"
            "if (!('serviceWorker' in navigator)) return done();"
            "navigator.serviceWorker.ready.then(() => done());")
        time.sleep(0.5)  # nothing more comes after the install
        total = sent_so_far()
        return {"by_frame": by_frame, "total": total, "ready": t["ready"],
                "first_frame": t["first_frame"]}
    finally:
        LINK.slow = False
        p.close()
        suite.pages.remove(p)


def floor_visit(suite, files, slow):
    """The floor page: the same files fetched over the same link, one frame drawn."""
    p = browser(suite, "floorvisit")
    LINK.slow = slow
    LINK.reset()
    try:
        p.d.get(suite.url + "floor_visit.html?files=" + ",".join(files))
        p.wait_for("the floor's frame", lambda: p.js("return window.__floorFrame"), timeout=60)
        return {"first_frame": p.js("return window.__floorFrame"), "total": sent_so_far()}
    finally:
        LINK.slow = False
        p.close()
        suite.pages.remove(p)


def twice(responses):
    """The files whose body was sent more than once."""
    n = {}
    for path, status, _ in responses:
        if status == 200:
            key = path.split("?")[0]
            key = key if not key.endswith("/") else key + "index.html"
            n[key] = n.get(key, 0) + 1
    return sorted(k for k, v in n.items() if v > 1)


# The game's frames, counted as they reach the page (nothing kept).
HOOK = """
const c = window.__bench;
if (!c.hooked && typeof Page !== "undefined" && Page.frame) {
  const f = Page.frame;
  Page.frame = function (...a) { c.game++; return f.apply(this, a); };
  c.hooked = true;
}
"""


def layouts(p):
    m = p.d.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return {x["name"]: x["value"] for x in m}.get("LayoutCount", 0)


def heap(p):
    """The JS heap in use after a forced collection, MB."""
    p.d.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
    return p.d.execute_cdp_cmd("Runtime.getHeapUsage", {})["usedSize"] / 1e6


# The screens are waited for inside the page, a yes or no a look: the tests' waits
# bring the whole screen over to Python on every look, and the browser keeps what the
# driver was handed (about 45 kB a look, 6 MB by the play loop), which is no part of
# the page's heap.
SHOWS = """
const [row, col, text, cursor] = arguments;
const v = window.tramaparole.screen();
return v.text[row - 1].substr(col - 1, text.length) === text && (!cursor || v.cursor.visible);
"""


def wait_shows(p, what, row, col, text, cursor=False, timeout=8.0):
    p.wait_for(what, lambda: p.js(SHOWS, row, col, text, cursor), timeout)


def to_search_type(p):
    wait_shows(p, "the intro", 7, 29, "P  R  E  S  E  N  T  A")
    p.keys("x", "i")
    wait_shows(p, "the search-type screen", 2, 32, "- Scelta Ricerca -")


def to_play(p):
    p.keys(web_test.Keys.ENTER)
    wait_shows(p, "the settings screen", 17, 29, "<SPAZIO>")
    p.keys(" ")
    wait_shows(p, "the play loop", 2, 50, "T R A M A P A R O L E", timeout=15)
    wait_shows(p, "the play loop", 5, 63, " " * 13, cursor=True, timeout=15)


def watch(p):
    """Counting from now on: the game's frames, the layouts."""
    p.js("try { " + HOOK + " } catch (e) {}")
    p.d.execute_cdp_cmd("Performance.enable", {})


def sample(pages):
    """Counters and CPU of every page now."""
    out = {}
    for name, (p, procs) in pages.items():
        c = p.js("return [window.__bench.canvas, window.__bench.timers, window.__bench.game]")
        c.append(layouts(p))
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
                      "layouts": c1[3] - c0[3], "span": span,
                      "renderer": cpu_share.get("renderer", 0), "all": sum(cpu_share.values()),
                      "heap": heap(pages[name][0])}
    return rows


def show(title, rows, order):
    print(title)
    for name in order:
        r = rows[name]
        s = r["span"]
        print("  %-7s game frames %5.1f/s  canvas frames %5.1f/s (%d for %d, limit %d)"
              "  timers %5.1f/s  layouts %4.1f/s  renderer %.2f %%  all processes %.2f %%"
              "  JS heap %.2f MB"
              % (name, r["game"] / s, r["canvas"] / s, r["canvas"], r["game"],
                 int(1.05 * r["game"] + 1), r["timers"] / s, r["layouts"] / s, r["renderer"],
                 r["all"], r["heap"]))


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
        # Three visits of each, in turn, and of the floor; the median by first frame.
        visits = {}
        for slow in (False, True):
            runs = {name: [] for name in list(editions) + ["floor"]}
            for _ in range(VISITS):
                for name in editions:
                    runs[name].append(first_visit(suite, "visit" + name, path[name], slow))
                # The floor loads what A's first frame needed, its page included.
                needed = [r[0].lstrip("/") for r in runs["A"][-1]["by_frame"]["list"]
                          if r[1] == 200]
                runs["floor"].append(floor_visit(suite, needed, slow))
            for name in runs:
                visits[(name, slow)] = sorted(runs[name], key=lambda v: v["first_frame"])[VISITS // 2]
        for slow in (False, True):
            print("First visit%s, navigation to the game's first frame, then the worker's"
                  " install:" % (" on a link of 50 ms and 1.6 Mbit/s" if slow else " on loopback"))
            for name in editions:
                v = visits[(name, slow)]
                f, t = v["by_frame"], v["total"]
                print("  %s  by the first frame %2d responses, %6d bytes sent (%6d in bodies);"
                      " with the install %2d responses, %6d bytes sent; ready %5.0f ms,"
                      " first frame %5.0f ms"
                      % (name, f["responses"], f["sent"], f["bodies"], t["responses"], t["sent"],
                         v["ready"], v["first_frame"]))
                again = twice(t["list"])
                print("     sent more than once: %s" % (", ".join(again) if again else "none"))
            fl = visits[("floor", slow)]
            print("  floor (the same files, one frame): %d bytes sent; first frame %5.0f ms"
                  % (fl["total"]["sent"], fl["first_frame"]))
            for name in editions:
                print("  %s first frame / floor %s" % (
                    name, ratio(visits[(name, slow)]["first_frame"], fl["first_frame"])))
            if before:
                a, b = visits[("A", slow)], visits[("B", slow)]
                print("  A/B  bytes sent with the install %s, first frame %s" % (
                    ratio(a["total"]["sent"], b["total"]["sent"]),
                    ratio(a["first_frame"], b["first_frame"])))

        pages = {}
        for name in editions:
            p = browser(suite, "idle" + name)
            p.d.get(suite.url + path[name])
            p.wait_for("ready", lambda p=p: p.js(
                "return document.body.classList.contains('ready')"), timeout=20)
            p.keys("x")
            to_search_type(p)
            watch(p)
            pages[name] = (p, chrome_processes(p.d.service.process.pid))
        # The browser keeps the audio output a few seconds after the last tone.
        time.sleep(8)
        still = window(pages, secs)
        show("Still screen (search type waiting for a key), %.0f s:" % secs, still, editions)
        for name in editions:
            to_play(pages[name][0])
        time.sleep(8)
        # The floor, at the rate of A's game frames.
        pre = window({"A": pages["A"]}, 3)["A"]
        size = pages["A"][0].js("const c = document.getElementById('console');"
                                "return [c.width, c.height]")
        rate = max(1.0, pre["game"] / pre["span"])
        f = browser(suite, "floor")
        f.d.get("%sfloor.html?w=%d&h=%d&rate=%.2f&cells=16" % (server.url, size[0], size[1], rate))
        watch(f)
        pages["floor"] = (f, chrome_processes(f.d.service.process.pid))
        time.sleep(3)
        idle = window(pages, secs)
        show("Idle play (clock, scrolling texts, cursor), %.0f s, floor: 16 cells at %.1f frames/s:"
             % (secs, rate), idle, list(editions) + ["floor"])
        fl = idle["floor"]
        for name in editions:
            print("  %s renderer / floor %s, JS heap / floor %s" % (
                name, ratio(idle[name]["renderer"], fl["renderer"]),
                ratio(idle[name]["heap"], fl["heap"])))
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
