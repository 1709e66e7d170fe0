#!/usr/bin/env python3
"""The web edition in a real headless Chromium, played as a player plays it.

The page is served from 127.0.0.1 by web/serve.py; Selenium (chromedriver) sends real
key, mouse and touch events, and reads the screen back from the page's view for tests
(window.tramaparole) and from the canvas's pixels. The terminal edition (the game
binary in tmux, through e2e.py) reads what the page saved, and the page what it saved.

Usage: web_test.py WEB_DIR SOURCE_DIR [TERMINAL_BINARY] [SCENARIO...]
Exit status 0 when all ran scenarios passed, 1 on a failure, 77 when none could run.
"""

import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77
ROWS, COLS = 25, 80

try:
    from selenium import webdriver
    from selenium.common.exceptions import WebDriverException
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions import interaction
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
    from selenium.webdriver.common.actions.pointer_input import PointerInput
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    webdriver = None
else:
    class LoopbackService(Service):
        """chromedriver reached at 127.0.0.1: a bare machine may have no name for localhost
        (no /etc/hosts), where Selenium's own address for the driver does not resolve."""

        @property
        def service_url(self):
            return "http://127.0.0.1:%d" % self.port

        def is_connectable(self):
            try:
                socket.create_connection(("127.0.0.1", self.port), 1).close()
                return True
            except OSError:
                return False

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import e2e  # noqa: E402  the terminal side: tmux games, screens, the saved-game fixture
import golden  # noqa: E402  the goldens and their masks, read as the C++ reads them

# The text palette as the canvas draws it.
PALETTE = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
           (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
           (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]


class Failure(Exception):
    pass


def expect(cond, message, view=None):
    if not cond:
        raise Failure(message + ("\n" + dump(view) if view else ""))


def dump(view):
    return "\n".join("%2d|%s|" % (r + 1, t) for r, t in enumerate(view["text"]))


def has(v, row, col, text, fg=None, bg=None, blink=None):
    """The view shows text at (row, col), from 1, in these colours where given."""
    if v["text"][row - 1][col - 1:col - 1 + len(text)] != text:
        return False
    for k in range(len(text)):
        c = col - 1 + k
        if fg is not None and v["fg"][row - 1][c] != fg:
            return False
        if bg is not None and v["bg"][row - 1][c] != bg:
            return False
        if blink is not None and v["blink"][row - 1][c] != blink:
            return False
    return True


def golden_diff(view, path):
    """The view against the golden at path and its mask, by the C++'s rules (golden.py)."""
    return golden.diff(view, path)


class Page:
    """One browser on the served page, with a profile of its own."""

    def __init__(self, suite, name, phone=False):
        self.suite = suite
        self.profile = tempfile.mkdtemp(prefix="tp-web-%s-" % name)
        o = Options()
        o.binary_location = suite.chromium
        args = ["--headless", "--disable-gpu", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--no-first-run",
                "--user-data-dir=" + self.profile, "--autoplay-policy=no-user-gesture-required",
                # The driver talks to the browser over a pipe, not through "localhost".
                "--remote-debugging-pipe"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses to run as root without it
        if phone:
            # A phone: True for a 412x760 one, or its (width, height, pixel ratio).
            w, h, ratio = phone if isinstance(phone, tuple) else (412, 760, 2.0)
            o.add_experimental_option("mobileEmulation", {
                "deviceMetrics": {"width": w, "height": h, "pixelRatio": ratio, "touch": True},
                "userAgent": "Mozilla/5.0 (Linux; Android 13) Mobile"})
        else:
            args.append("--window-size=1024,768")
        for a in args:
            o.add_argument(a)
        o.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.d = webdriver.Chrome(service=LoopbackService(suite.chromedriver), options=o)
        self.d.set_script_timeout(30)

    def close(self):
        if self.d is None:
            return
        try:
            self.d.quit()
        finally:
            self.d = None
            shutil.rmtree(self.profile, ignore_errors=True)

    def js(self, script, *args):
        return self.d.execute_script(script, *args)

    def load(self):
        self.d.get(self.suite.url)
        self.wait_for("the page ready", lambda: self.js(
            "return document.body?.classList.contains('ready')"), timeout=20)

    def view(self):
        return self.js("return window.tramaparole.screen()")

    def files(self):
        return self.js("return window.tramaparole.files()")

    def put_file(self, name, data):
        self.js("window.tramaparole.put_file(arguments[0], arguments[1])", name,
                data.decode("latin-1"))

    def keys(self, *keys):
        chain = ActionChains(self.d)
        for k in keys:
            chain.send_keys(k)
        chain.perform()

    def wait_for(self, what, pred, timeout=8.0):
        end = time.monotonic() + timeout
        while True:
            r = pred()
            if r:
                return r
            if time.monotonic() > end:
                raise Failure("timed out waiting for %s\n%s" % (what, dump(self.view())))
            time.sleep(0.03)

    def wait_screen(self, what, pred, timeout=8.0):
        """Polls the view until pred(view) holds; returns that view."""
        def look():
            v = self.view()
            return v if pred(v) else None
        return self.wait_for(what, look, timeout)

    # The canvas and the cells on it.
    def canvas_rect(self):
        return self.js("const r = document.getElementById('console').getBoundingClientRect();"
                       "return [r.left, r.top, r.width, r.height];")

    def cell_offset(self, row, col):
        """The centre of cell (row, col) from the canvas's centre, in CSS pixels."""
        _, _, w, h = self.canvas_rect()
        return (int((col - 0.5) * w / COLS - w / 2), int((row - 0.5) * h / ROWS - h / 2))

    def pixel(self, x, y):
        """The colour of the canvas's device pixel (x, y)."""
        return tuple(self.js("const c = document.getElementById('console');"
                             "return Array.from(c.getContext('2d').getImageData("
                             "arguments[0], arguments[1], 1, 1).data.slice(0, 3));", x, y))

    def cell_pixels(self, row, col):
        """The colours of the device pixels of cell (row, col), as a set."""
        data = self.js("const c = document.getElementById('console');"
                       "const w = c.width / 80, h = c.height / 25;"
                       "const d = c.getContext('2d').getImageData((arguments[1] - 1) * w,"
                       " (arguments[0] - 1) * h, w, h).data; const out = [];"
                       "for (let i = 0; i < d.length; i += 4) out.push([d[i], d[i+1], d[i+2]]);"
                       "return [w, h, out];", row, col)
        return data


def start_game(p):
    """The first key starts the game; a key and "i" during the intro's tune end the
    intro at its first step and leave the title at its first sweep."""
    expect(not p.js("return window.tramaparole.started"), "started before any key")
    expect(p.js("return getComputedStyle(document.getElementById('start')).display")
           != "none", "the page should say that a key starts the game")
    p.keys("x")
    p.wait_for("the game started", lambda: p.js("return window.tramaparole.started"))


def to_search_type(p):
    p.wait_screen("the intro", lambda v: has(v, 7, 29, "P  R  E  S  E  N  T  A"))
    p.keys("x", "i")
    return p.wait_screen("the search-type screen", lambda v: has(v, 2, 32, "- Scelta Ricerca -"))


def to_play(p, keys=(Keys.ENTER,)):
    if keys:
        p.keys(*keys)
    p.wait_screen("the settings screen", lambda v: has(v, 17, 29, "<SPAZIO>"))
    p.keys(" ")
    return p.wait_screen("the play loop", lambda v: has(v, 2, 50, "T R A M A P A R O L E")
                         and has(v, 5, 63, " " * 13) and v["cursor"]["visible"], timeout=15)


# The play screen: grid cell (r, c) at screen row r + 2, column 2c + 1.
def grid(v):
    return [[v["text"][r + 1][2 * c] for c in range(1, 18)] for r in range(1, 20)]


def listed_words(v):
    """The words of the list right of the grid, with where they stand."""
    out = {}
    for r in range(6, 25):
        line = v["text"][r - 1]
        c = 40
        while c < COLS:
            if line[c].isalnum():
                e = c
                while e < COLS and line[e].isalnum():
                    e += 1
                if 4 <= e - c <= 12:
                    out[line[c:e]] = (r, c + 1)
                c = e
            else:
                c += 1
    return out


DIRECTIONS = [(0, 1), (1, 0), (0, -1), (-1, 0), (1, 1), (1, -1), (-1, 1), (-1, -1)]


def find_words(v):
    """Each listed word found in the grid: word -> (row, col, dr, dc), grid cells."""
    g = grid(v)
    found = {}
    for w in listed_words(v):
        for r in range(19):
            for c in range(17):
                for dr, dc in DIRECTIONS:
                    rr, cc = r + dr * (len(w) - 1), c + dc * (len(w) - 1)
                    if not (0 <= rr < 19 and 0 <= cc < 17):
                        continue
                    if all(g[r + dr * k][c + dc * k] == w[k] for k in range(len(w))):
                        found.setdefault(w, (r + 1, c + 1, dr, dc))
    return found


def cursor_cell(v):
    cur = v["cursor"]
    return cur["row"] - 2, (cur["col"] - 1) // 2


ARROWS = {(0, 1): Keys.ARROW_RIGHT, (0, -1): Keys.ARROW_LEFT, (1, 0): Keys.ARROW_DOWN,
          (-1, 0): Keys.ARROW_UP}


def move_cursor(p, row, col):
    """Arrow keys from the cursor's cell to (row, col), a few at a time."""
    for _ in range(40):
        r, c = cursor_cell(p.view())
        if (r, c) == (row, col):
            return
        steps = []
        if r != row:
            steps += [Keys.ARROW_DOWN if row > r else Keys.ARROW_UP] * min(abs(row - r), 4)
        elif c != col:
            steps += [Keys.ARROW_RIGHT if col > c else Keys.ARROW_LEFT] * min(abs(col - c), 4)
        p.keys(*steps)
        time.sleep(0.15)
    raise Failure("the cursor did not reach %d,%d\n%s" % (row, col, dump(p.view())))


def word_found(v, w, at):
    r, c = at
    return has(v, r, c, w, fg=8)


def find_by_keyboard(p, words, where):
    """A straight word along a row or column, with a cell before its start: the cursor
    goes there, the arrow of its direction onto the first letter, Enter on each
    letter (each moves on along that arrow), Space confirms."""
    for w, (r, c, dr, dc) in sorted(words.items(), key=lambda kv: len(kv[0])):
        if (dr, dc) in ARROWS and 1 <= r - dr <= 19 and 1 <= c - dc <= 17:
            move_cursor(p, r - dr, c - dc)
            p.keys(ARROWS[(dr, dc)])
            time.sleep(0.15)
            for k in range(len(w)):
                p.keys(Keys.ENTER)
                time.sleep(0.08)
            p.keys(" ")
            p.wait_screen("%s found with the keyboard" % w,
                          lambda v: word_found(v, w, where[w]), timeout=10)
            return w
    raise Failure("no word along a row or column\n" + dump(p.view()))


def drag(p, cells, touch=False):
    """A press on the first cell, moves through the others, the release on the last:
    with the mouse, or with a finger."""
    if touch:
        finger = PointerInput(interaction.POINTER_TOUCH, "finger")
        ab = ActionBuilder(p.d, mouse=finger)
        canvas = p.d.find_element(By.ID, "console")
        x, y = p.cell_offset(*cells[0])
        ab.pointer_action.move_to(canvas, x, y)
        ab.pointer_action.pointer_down()
        for cell in cells[1:]:
            x, y = p.cell_offset(*cell)
            ab.pointer_action.move_to(canvas, x, y)
        ab.pointer_action.pointer_up()
        ab.perform()
        return
    canvas = p.d.find_element(By.ID, "console")
    x, y = p.cell_offset(*cells[0])
    chain = ActionChains(p.d).move_to_element_with_offset(canvas, x, y).click_and_hold()
    for cell in cells[1:]:
        x, y = p.cell_offset(*cell)
        chain.move_to_element_with_offset(canvas, x, y)
    chain.release().perform()


def word_cells(w, start):
    r, c, dr, dc = start
    return [(r + 2 + dr * k, 2 * (c + dc * k) + 1) for k in range(len(w))]


def scenario_goldens(suite):
    """The page's cells on the intro, the title, the search type (after a first game
    in Italian, as the golden has it) and the settings equal the terminal edition's
    goldens of those screens."""
    goldens = os.path.join(suite.source, "tests", "goldens")
    p = suite.page("goldens")
    p.load()
    p.put_file("colori.col", b"1,10,3,2,12\r\n")
    p.put_file("contr.dt", b"0\r\n")
    p.js("window.tramaparole.record()")
    start_game(p)
    to_search_type(p)
    frames = p.js("return window.tramaparole.frames()")
    # Each screen's last frame, before the next one clears.
    last = {}
    for f in frames:
        last[f["clears"]] = f["view"]
    intro = next(f["clears"] for f in frames if has(f["view"], 7, 29, "P  R  E  S  E  N  T  A"))
    title = next(f["clears"] for f in frames if has(f["view"], 9, 30, "I S T R U Z I O N I:"))
    for name, view in (("intro", last[intro]), ("title", last[title])):
        diff = golden_diff(view, os.path.join(goldens, name + ".txt"))
        expect(not diff, "%s differs from its golden:\n%s" % (name, "\n".join(diff[:20])), view)
    # A first game in Italian, back to the title, and the search type again.
    to_play(p)
    p.keys(Keys.ESCAPE)
    p.wait_screen("the menu question", lambda v: "Vai al Men" in v["text"][4])
    p.keys("s")
    p.wait_screen("the title again", lambda v: has(v, 9, 30, "I S T R U Z I O N I:"))
    p.put_file("ricer.tip", b'" 3"\r\n')
    p.js("window.tramaparole.record()")
    p.keys("i")
    p.wait_screen("the search-type screen", lambda v: has(v, 2, 32, "- Scelta Ricerca -"))
    p.keys(Keys.ENTER)
    p.wait_screen("the settings screen", lambda v: has(v, 17, 29, "<SPAZIO>"))
    frames = p.js("return window.tramaparole.frames()")
    search = [f for f in frames if has(f["view"], 2, 32, "- Scelta Ricerca -")][-1]["view"]
    diff = golden_diff(search, os.path.join(goldens, "search_type.txt"))
    expect(not diff, "search type differs from its golden:\n%s" % "\n".join(diff[:20]), search)
    p.close()

    # The settings golden's files, in a browser of its own.
    p = suite.page("settings")
    p.load()
    p.put_file("colori.col", b"1,7,3,2,12\r\n")
    p.put_file("impo.dxl", b"1\r\n")
    start_game(p)
    to_search_type(p)
    p.keys(Keys.ENTER)
    v = p.wait_screen("the settings screen", lambda v: has(v, 17, 29, "<SPAZIO>"))
    time.sleep(0.3)
    v = p.view()
    diff = golden_diff(v, os.path.join(goldens, "settings.txt"))
    expect(not diff, "settings differs from its golden:\n%s" % "\n".join(diff[:20]), v)


# The screens of tests/screen_goldens_test.cpp, in the order a game reaches them: the
# golden and the test of the first frame that is that screen.
RESUMED_GOLDENS = [
    ("play_resumed", lambda v: has(v, 2, 50, "T R A M A P A R O L E") and has(v, 5, 63, " " * 13)
     and v["cursor"]["visible"]),
    ("pause", lambda v: has(v, 5, 63, "  P A U S A  ")),
    ("save_message", lambda v: "Partita Salvata!" in v["text"][4]),
    ("found_word", lambda v: has(v, 5, 62, "Lista completata")),
    ("name_entry", lambda v: has(v, 18, 30, "Inserisci il tuo nome:")),
    ("top_ten", lambda v: has(v, 5, 17, " 1\u00b0 Anne")),
]
def first_frames(p, wanted):
    """The first recorded frame of each screen in wanted (name, test), each after the one
    before it, as the test world's captures take them."""
    frames = p.js("return window.tramaparole.frames()")
    got, i = {}, 0
    for f in frames:
        if i < len(wanted) and wanted[i][1](f["view"]):
            got[wanted[i][0]] = f["view"]
            i += 1
    return got


def expect_goldens(suite, views):
    for name, view in views.items():
        diff = golden_diff(view, os.path.join(suite.source, "tests", "goldens", name + ".txt"))
        expect(not diff, "%s differs from its golden:\n%s" % (name, "\n".join(diff[:20])), view)


def scenario_screen_goldens(suite):
    """The saved game of one word left, resumed, paused, saved, finished, the name
    entered, the table closed; and the title's exit question: each screen equals the
    terminal edition's golden of it, cell for cell (tests/screen_goldens_test.cpp plays
    the same game in the test world), the time of play aside."""
    p = suite.page("screen-goldens")
    p.load()
    p.put_file("salva.dt", e2e.saved_game_one_word_left())
    p.put_file("contr.dt", b"1\r\n")
    p.js("window.tramaparole.record()")
    start_game(p)
    p.wait_screen("the intro", lambda v: has(v, 7, 29, "P  R  E  S  E  N  T  A"))
    p.keys("x")
    p.wait_screen("the title", lambda v: has(v, 9, 30, "I S T R U Z I O N I:"))
    p.keys("p")
    p.wait_screen("the settings screen", lambda v: has(v, 17, 29, "<SPAZIO>"))
    p.keys(" ")
    p.wait_screen("the play loop", RESUMED_GOLDENS[0][1], timeout=15)
    p.keys("p")
    p.wait_screen("the pause", RESUMED_GOLDENS[1][1])
    p.keys("x")
    p.wait_screen("the pause over", lambda v: not has(v, 5, 63, "  P A U S A  "))
    p.keys("S")
    p.wait_screen("the save", RESUMED_GOLDENS[2][1])
    p.wait_screen("the save over", lambda v: "Partita Salvata!" not in v["text"][4], timeout=10)
    p.keys(Keys.UP, Keys.RIGHT)
    p.wait_for("the cursor on the last word", lambda: cursor_cell(p.view()) == (1, 2))
    p.keys(*([Keys.ENTER] * 12), " ")
    p.wait_screen("the list completed", RESUMED_GOLDENS[3][1], timeout=10)
    p.wait_screen("the play-again question",
                  lambda v: has(v, 7, 42, "******* Giochi Ancora? (S/N) *******"), timeout=15)
    p.keys("n")
    p.wait_screen("the name entry", RESUMED_GOLDENS[4][1])
    p.keys("A", "n", "n", "e", Keys.ENTER)
    p.wait_screen("the table", RESUMED_GOLDENS[5][1])
    views = first_frames(p, RESUMED_GOLDENS)
    expect(len(views) == len(RESUMED_GOLDENS), "screens recorded: %r" % sorted(views))
    p.keys("x")
    p.wait_for("the end", lambda: p.js("return document.body?.classList.contains('ended')"))
    views["farewell"] = p.view()
    expect_goldens(suite, views)
    p.close()

    p = suite.page("exit-question")
    p.load()
    p.js("window.tramaparole.record()")
    start_game(p)
    p.wait_screen("the intro", lambda v: has(v, 7, 29, "P  R  E  S  E  N  T  A"))
    p.keys("x")
    p.wait_screen("the title", lambda v: has(v, 9, 30, "I S T R U Z I O N I:"))
    p.keys(Keys.ESCAPE)
    question = ("exit_question", lambda v: has(v, 9, 8, "Esci al DOS (S/N)?"))
    p.wait_screen("the exit question", question[1])
    expect_goldens(suite, first_frames(p, [question]))
    p.keys("s")
    p.wait_for("the end", lambda: p.js("return document.body?.classList.contains('ended')"))


def scenario_whole_game(suite):
    """Intro, title, search type, settings, play: a word found with the keyboard,
    another with a mouse drag; a save, a reload, the resumed game with the same grid
    and found words; the farewell; then offline, a reload that still plays. The
    saved game then resumes in the terminal edition."""
    p = suite.page("whole")
    p.load()
    start_game(p)
    to_search_type(p)
    v = p.view()
    # A glyph and its colour in the drawn pixels: the double corner of the frame at
    # row 2, column 3, in the view's colours.
    expect(has(v, 2, 3, "\u2554"), "the search type's frame corner", v)
    w, h, px = p.cell_pixels(2, 3)
    ink, paper = PALETTE[v["fg"][1][2]], PALETTE[v["bg"][1][2]]
    colours = set(map(tuple, px))
    expect(ink != paper and colours == {ink, paper},
           "the corner's pixels should be its ink %r on %r, not %r" % (ink, paper, colours))
    at = lambda x, y: tuple(px[y * w + x])  # noqa: E731
    # Its rails leave the cell to the right and at the bottom, none at the top or left.
    expect(any(at(w - 1, y) == ink for y in range(h)), "a rail out to the right")
    expect(any(at(x, h - 1) == ink for x in range(w)), "a rail out at the bottom")
    expect(all(at(x, 0) == paper for x in range(w)), "nothing out at the top")
    expect(all(at(0, y) == paper for y in range(h)), "nothing out at the left")
    if os.environ.get("TP_WEB_SHOT"):
        p.d.save_screenshot(os.environ["TP_WEB_SHOT"])
    # A double click on a type chooses it, as Enter does.
    expect(has(v, 7, 33, "Parole Inglesi..."), "the English words' label", v)
    x, y = p.cell_offset(7, 36)
    canvas = p.d.find_element(By.ID, "console")
    ActionChains(p.d).move_to_element_with_offset(canvas, x, y).double_click().perform()
    v = to_play(p, keys=())
    expect(p.files().get("ricer.tip") == '" 2"\r\n', "English chosen by the double click: %r"
           % p.files().get("ricer.tip"))
    words = find_words(v)
    where = listed_words(v)
    expect(len(words) == 18, "18 words in the grid, found %d: %r" % (len(words), words), v)
    before = grid(v)
    first = find_by_keyboard(p, words, where)
    # The mouse: a straight drag along another word, the right button confirms.
    second = next(w for w in sorted(words, key=len, reverse=True) if w != first)
    cells = word_cells(second, words[second])
    drag(p, cells)
    time.sleep(0.3)
    canvas = p.d.find_element(By.ID, "console")
    x, y = p.cell_offset(*cells[-1])
    ActionChains(p.d).move_to_element_with_offset(canvas, x, y).context_click().perform()
    v = p.wait_screen("%s found with a drag" % second,
                      lambda v: word_found(v, second, where[second]), timeout=10)
    # A save, and the page again.
    p.keys("s")
    p.wait_screen("the save", lambda v: "Partita Salvata!" in "".join(v["text"]))
    p.wait_for("the saved game stored", lambda: p.files().get("contr.dt") == "1\r\n")
    saved = {k: p.files()[k] for k in ("salva.dt", "contr.dt")}
    p.wait_screen("the message gone", lambda v: "Partita Salvata!" not in "".join(v["text"]),
                  timeout=10)
    p.d.refresh()
    p.wait_for("the page ready", lambda: p.js(
        "return document.body?.classList.contains('ready')"), timeout=20)
    start_game(p)
    p.wait_screen("the intro", lambda v: has(v, 7, 29, "P  R  E  S  E  N  T  A"))
    p.keys("x")
    p.wait_screen("the title", lambda v: has(v, 9, 30, "I S T R U Z I O N I:"))
    v = to_play(p, keys=("p",))
    expect(grid(v) == before, "the resumed grid should be the saved one", v)
    for w in (first, second):
        expect(word_found(v, w, where[w]), "%s found in the resumed game" % w, v)
    # Esc and "s" to the title, Esc and "s" there: the farewell and the offer to play.
    p.keys(Keys.ESCAPE)
    p.wait_screen("the menu question", lambda v: "Vai al Men" in v["text"][4])
    p.keys("s")
    p.wait_screen("the title", lambda v: has(v, 9, 30, "I S T R U Z I O N I:"))
    p.keys(Keys.ESCAPE)
    p.wait_screen("the exit question", lambda v: has(v, 9, 8, "Esci al DOS (S/N)?", fg=12))
    p.keys("s")
    p.wait_for("the farewell and the button", lambda: p.js(
        "return getComputedStyle(document.getElementById('again')).display") != "none"
        and p.js("return document.body?.classList.contains('ended')"))
    v = p.view()
    expect(any("Grazie per aver giocato a" in t for t in v["text"]), "the farewell", v)

    # Nothing came from another origin, and nothing broke the page's policy.
    origins = p.js("return performance.getEntriesByType('resource').map((e) => e.name)"
                   ".filter((n) => !n.startsWith(location.origin + '/'))")
    expect(origins == [], "loaded from other origins: %r" % origins)
    severe = [e["message"] for e in p.d.get_log("browser") if e["level"] == "SEVERE"]
    expect(severe == [], "errors in the page: %r" % severe)

    # Offline: the server gone and the network cut, the page still loads and plays.
    suite.stop_server()
    p.d.set_network_conditions(offline=True, latency=0, download_throughput=0,
                               upload_throughput=0)
    p.d.find_element(By.ID, "again").click()
    p.wait_for("the page ready offline", lambda: p.js(
        "return document.body?.classList.contains('ready')"), timeout=20)
    start_game(p)
    p.wait_screen("the intro offline", lambda v: has(v, 7, 29, "P  R  E  S  E  N  T  A"))
    p.keys("x")
    p.wait_screen("the title offline", lambda v: has(v, 9, 30, "I S T R U Z I O N I:"))
    p.close()
    suite.start_server()

    # The saved game in the terminal edition: the same grid, the same words found.
    if not suite.terminal:
        print("  (no terminal edition given: the saved game was not resumed there)")
        return
    t = suite.terminal.game("from-web")
    for name, data in saved.items():
        t.put_file(name, data.encode("latin-1"))
    t.start()
    e2e.to_title(t)
    t.keys("p")
    t.wait_for("the settings screen", lambda s: s.has(17, 29, "<SPAZIO>"))
    t.keys("Space")
    t.wait_for("the start sequence", lambda s: s.has(5, 63, "S T A R T ! !"), timeout=10)
    s = t.wait_for("the resumed play loop", lambda s: s.has(5, 63, " " * 13) and
                   t.info("#{cursor_flag}") == "1", timeout=10)
    tgrid = [[s.cell(r + 2, 2 * c + 1).ch for c in range(1, 18)] for r in range(1, 20)]
    expect(tgrid == before, "the terminal's grid should be the page's:\n" + s.dump())
    for w in (first, second):
        r, c = where[w]
        expect(s.has(r, c, w, fg=8), "%s found in the terminal too\n%s" % (w, s.dump()))


def scenario_terminal_save_to_page(suite):
    """A game saved in the terminal edition, uploaded through the page's file input,
    resumes in the page; a damaged one is refused with the game's message and
    changes nothing stored."""
    if not suite.terminal:
        print("  (no terminal edition given)")
        return
    t = suite.terminal.game("to-web")
    t.start()
    e2e.to_search_type(t)
    t.keys("Enter")
    t.wait_for("the settings screen", lambda s: s.has(17, 29, "<SPAZIO>"))
    t.keys("Space")
    t.wait_for("the start sequence", lambda s: s.has(5, 63, "S T A R T ! !"), timeout=10)
    s = t.wait_for("the play loop", lambda s: s.has(5, 63, " " * 13) and
                   t.info("#{cursor_flag}") == "1", timeout=10)
    tgrid = [[s.cell(r + 2, 2 * c + 1).ch for c in range(1, 18)] for r in range(1, 20)]
    t.keys("s")
    t.wait_for("the save", lambda s: s.has(5, 62, "Partita Salvata!") or
               "Partita Salvata!" in "".join(s.row(r) for r in range(1, 26)))
    t.wait_for("the flag", lambda s: os.path.exists(os.path.join(t.folder, "contr.dt"))
               and t.file("contr.dt") == b"1\r\n")
    up = tempfile.mkdtemp(prefix="tp-web-upload-")
    try:
        p = suite.page("upload")
        p.load()
        # A damaged saved game first: refused, nothing stored.
        bad = os.path.join(up, "bad", "salva.dt")
        os.makedirs(os.path.dirname(bad))
        with open(bad, "wb") as f:
            f.write(t.file("salva.dt")[:200])
        p.d.find_element(By.ID, "upload").send_keys(bad)
        msg = p.wait_for("the refusal", lambda: p.js(
            "return document.getElementById('uploaded').textContent"))
        expect("salva.dt non caricato: " in msg and ("Damaged saved game salva.dt" in msg or
                                                      "Input past end of file" in msg),
               "a damaged save refused with the game's message: %r" % msg)
        expect("salva.dt" not in p.files() and "contr.dt" not in p.files(),
               "a refused file stores nothing: %r" % list(p.files()))
        good = os.path.join(up, "salva.dt")
        shutil.copy(os.path.join(t.folder, "salva.dt"), good)
        p.d.find_element(By.ID, "upload").send_keys(good)
        p.wait_for("the upload", lambda: p.js(
            "return document.getElementById('uploaded').textContent").endswith(" caricato"))
        expect(p.files().get("salva.dt", "").encode("latin-1") == t.file("salva.dt"),
               "the stored save is the terminal's, byte for byte")
        start_game(p)
        p.wait_screen("the intro", lambda v: has(v, 7, 29, "P  R  E  S  E  N  T  A"))
        p.keys("x")
        p.wait_screen("the title", lambda v: has(v, 9, 30, "I S T R U Z I O N I:"))
        v = to_play(p, keys=("p",))
        expect(grid(v) == tgrid, "the page's resumed grid should be the terminal's", v)
        p.close()
    finally:
        shutil.rmtree(up, ignore_errors=True)


def touch_keys(p):
    """The labels of the touch keys shown now."""
    return p.js("return Array.from(document.querySelectorAll('#keys button'))"
                ".filter(b => b.offsetParent).map(b => b.textContent)")


def scenario_touch(suite):
    """A phone-sized window with touch: the keys a phone lacks under the console; a
    finger's drag selects a word, the Spazio button confirms it, P pauses."""
    p = suite.page("touch", phone=True)
    p.load()
    canvas = p.d.find_element(By.ID, "console")
    x, y = p.cell_offset(13, 40)
    tap = ActionBuilder(p.d, mouse=PointerInput(interaction.POINTER_TOUCH, "finger"))
    tap.pointer_action.move_to(canvas, x, y).pointer_down().pointer_up()
    tap.perform()
    p.wait_for("the game started by a tap", lambda: p.js("return window.tramaparole.started"))
    _, _, cw, ch = p.canvas_rect()
    wide, tall = p.js("const c = document.getElementById('console'); return [c.width, c.height];")
    expect(cw <= 412 and wide % COLS == 0 and tall % ROWS == 0 and tall * 1 == 2 * wide * ROWS // COLS,
           "the console fits the phone in whole pixels: %r %r" % ((cw, ch), (wide, tall)))

    def button(label):
        b = next(e for e in p.d.find_elements(By.CSS_SELECTOR, "#keys button")
                 if e.text == label)
        ab = ActionBuilder(p.d, mouse=PointerInput(interaction.POINTER_TOUCH, "finger"))
        ab.pointer_action.move_to(b).pointer_down().pointer_up()
        ab.perform()

    p.wait_screen("the intro", lambda v: has(v, 7, 29, "P  R  E  S  E  N  T  A"))
    p.wait_for("one key where any key will do", lambda: touch_keys(p) == ["Avanti"])
    button("Avanti")
    p.wait_screen("the title", lambda v: has(v, 9, 30, "I S T R U Z I O N I:"))
    # A tap on <I> of the title's menu.
    v = p.view()
    col = v["text"][14].index("<I>") + 2
    x, y = p.cell_offset(15, col)
    tap = ActionBuilder(p.d, mouse=PointerInput(interaction.POINTER_TOUCH, "finger"))
    tap.pointer_action.move_to(canvas, x, y).pointer_down().pointer_up()
    tap.perform()
    p.wait_screen("the search type", lambda v: has(v, 2, 32, "- Scelta Ricerca -"))
    button("Invio")
    p.wait_screen("the settings screen", lambda v: has(v, 17, 29, "<SPAZIO>"))
    button("Spazio")
    v = p.wait_screen("the play loop", lambda v: has(v, 2, 50, "T R A M A P A R O L E")
                      and has(v, 5, 63, " " * 13) and v["cursor"]["visible"], timeout=15)
    keys = touch_keys(p)
    for label in ("Invio", "Spazio", "Esc", "F1", "P", "S", "Suono", "Su a sinistra",
                  "Gi\u00f9 a destra"):
        expect(label in keys, "the %s key in play: %r" % (label, keys))
    words, where = find_words(v), listed_words(v)
    w = max(words, key=len)
    drag(p, word_cells(w, words[w]), touch=True)
    time.sleep(0.3)
    button("Spazio")
    p.wait_screen("%s found by touch" % w, lambda v: word_found(v, w, where[w]), timeout=10)
    button("P")
    p.wait_screen("the pause", lambda v: has(v, 5, 63, "  P A U S A  ", fg=11, blink=True))
    p.close()


def scenario_keys(suite):
    """KeyboardEvent to the game's key codes, and the keys left to the browser; then
    real F1 and Ctrl+S events are kept from the browser while the game takes them."""
    p = suite.page("keys")
    p.load()
    cases = [
        ({"key": "ArrowUp"}, [0, 72]), ({"key": "ArrowDown"}, [0, 80]),
        ({"key": "ArrowLeft"}, [0, 75]), ({"key": "ArrowRight"}, [0, 77]),
        ({"key": "ArrowLeft", "ctrlKey": True}, [0, 115]),
        ({"key": "ArrowRight", "ctrlKey": True}, [0, 116]),
        ({"key": "ArrowUp", "ctrlKey": True}, [0, 141]),
        ({"key": "ArrowDown", "ctrlKey": True}, [0, 145]),
        ({"key": "Delete"}, [0, 83]), ({"key": "F1"}, [0, 59]), ({"key": "Enter"}, [13]),
        ({"key": "Escape"}, [27]), ({"key": "Backspace"}, [8]), ({"key": " "}, [32]),
        ({"key": "s", "ctrlKey": True}, [19]), ({"key": "S", "ctrlKey": True}, [19]),
        ({"key": "p"}, [112]), ({"key": "N"}, [78]), ({"key": "7"}, [55]),
        ({"key": "\u00e0"}, [133]), ({"key": "\u00e8"}, [138]), ({"key": "\u00ec"}, [141]),
        ({"key": "\u00f2"}, [149]), ({"key": "\u00f9"}, [151]), ({"key": "\u00e9"}, [130]),
        ({"key": "\u20ac"}, [0xFE]),  # not in code page 437
        # Typed symbols whose code page 437 glyph is a control code's (some layouts type
        # them): a character the game has no use for, as in the terminal, never the control.
        ({"key": "\u2190"}, [0xFE]), ({"key": "\u266a"}, [0xFE]), ({"key": "\u25d8"}, [0xFE]),
        ({"key": "\u263a"}, [0xFE]), ({"key": "\u2192"}, [0xFE]), ({"key": "\u2302"}, [0xFE]),
        ({"key": "\u2190", "ctrlKey": True, "altKey": True}, [0xFE]),
        # The browser's own.
        ({"key": "F5"}, None), ({"key": "r", "ctrlKey": True}, None), ({"key": "Tab"}, None),
        ({"key": "f", "altKey": True}, None), ({"key": "c", "ctrlKey": True}, None),
        ({"key": "Shift"}, None), ({"key": "a", "metaKey": True}, None),
    ]
    # The page asks the game only whether it takes a key: the game queues its codes
    # (console/browser_keys_test.cpp checks them, in the same C++).
    for init, want in cases:
        got = p.js("return keyTaken(new KeyboardEvent('keydown', arguments[0]))", init)
        expect(got == (want is not None), "%r taken: %r, wanted %r" % (init, got, want))
    # The app's manifest, in Italian, with the game's icon; the page's policy.
    manifest = p.d.execute_async_script(
        "const done = arguments[0]; fetch(document.querySelector('link[rel=manifest]').href)"
        ".then((r) => r.json()).then(done, (e) => done(String(e)));")
    expect(isinstance(manifest, dict) and manifest.get("lang") == "it" and manifest.get("icons"),
           "the manifest: %r" % manifest)
    csp = p.js("const m = document.querySelector('meta[http-equiv=Content-Security-Policy]');"
               "return m && m.content;")
    expect(csp and "default-src 'self'" in csp, "the page's policy: %r" % csp)
    # Real events: the first key starts the game and is not the game's.
    p.js("window.kept = []; document.addEventListener('keydown',"
         " (e) => window.kept.push([e.key, e.defaultPrevented]));")
    start_game(p)
    p.keys(Keys.F1, Keys.TAB)
    p.wait_for("the keys seen", lambda: len(p.js("return window.kept")) >= 3)
    kept = p.js("return window.kept")
    # The intro's tune: its first note F sharp in octave 4, a thirtieth at tempo 120, of
    # which seven eighths sound.
    p.wait_for("the intro's tune", lambda: p.js("return window.tramaparole.tones().length"))
    freq, length = p.js("return window.tramaparole.tones()[0]")
    expect(freq == 1480 and abs(length - 2000 / 30 * 7 / 8) < 0.01,
           "the tune's first tone: %r Hz for %r ms" % (freq, length))
    expect(kept[1:] == [["F1", True], ["Tab", False]], "F1 kept from the browser, Tab not: %r"
           % kept)


def scenario_typed_symbols(suite):
    """Typed symbols whose code page 437 glyphs are the control codes' (arrow left is
    Esc's, the note Enter's, the inverse dot Backspace's) are characters: on the search
    type they neither leave nor choose, as in the terminal edition."""
    p = suite.page("symbols")
    p.load()
    start_game(p)
    to_search_type(p)
    p.js("window.tramaparole.record()")
    for sym in ("\u2190", "\u266a", "\u25d8"):
        p.js("document.dispatchEvent(new KeyboardEvent('keydown', {key: arguments[0],"
             " bubbles: true, cancelable: true}))", sym)
    time.sleep(1.0)
    v = p.view()
    expect(has(v, 2, 32, "- Scelta Ricerca -") and p.js("return window.tramaparole.started"),
           "the typed symbols left the search type", v)
    frames = p.js("return window.tramaparole.frames().map((f) => f.clears)")
    expect(len(set(frames)) <= 1, "a new screen after typed symbols: clears %r" % frames, v)


def scenario_storage_full(suite):
    """A save into a full storage: the game's "Disk full" stop, the saved game that was
    there still whole, the flag untouched, and the page's end with its message."""
    p = suite.page("full")
    p.load()
    old = e2e.saved_game_one_word_left()
    p.put_file("salva.dt", old)
    p.put_file("contr.dt", b"1\r\n")
    start_game(p)
    to_search_type(p)
    to_play(p)
    p.js("const set = Storage.prototype.setItem; Storage.prototype.setItem = function (k, v) {"
         " if (k.endsWith('/salva.dt')) throw new DOMException('full', 'QuotaExceededError');"
         " return set.call(this, k, v); };")
    p.keys("s")
    v = p.wait_screen("the stop", lambda v: any("Disk full: salva.dt" in t for t in v["text"]))
    expect(any("Hit any key to return to system" in t for t in v["text"]), "the key wait", v)
    files = p.files()
    expect(files.get("salva.dt", "").encode("latin-1") == old, "the old saved game, whole")
    expect(files.get("contr.dt") == "1\r\n", "the flag untouched: %r" % files.get("contr.dt"))
    p.keys("x")
    p.wait_for("the end", lambda: p.js("return document.body?.classList.contains('ended')"))
    msg = p.js("return document.getElementById('message').textContent")
    expect(msg == "Disk full: salva.dt", "the message under the console: %r" % msg)
    # What frees the storage, in Italian: a copy of the player's files first, then the
    # saved game away after its own warning; no copy back of a delivered file.
    repair = p.js("return document.getElementById('repair').textContent")
    expect("spazio del browser per questa pagina è pieno" in repair, "the full storage said: %r"
           % repair)
    links = p.js("return Array.from(document.querySelectorAll('#repair a')).map((a) => a.download)")
    expect("salva.dt" in links and "contr.dt" in links, "a copy of the files offered: %r" % links)
    labels = p.js("return Array.from(document.querySelectorAll('#repair button'))"
                  ".map((b) => b.textContent)")
    expect(labels == ["Elimina la partita salvata (salva.dt)"], "only what frees it: %r" % labels)
    p.d.find_element(By.CSS_SELECTOR, "#repair button").click()
    warning = p.js("return document.getElementById('repair').textContent")
    expect("Attenzione: la partita salvata andrà persa" in warning, "its warning: %r" % warning)
    expect(p.files().get("salva.dt", "").encode("latin-1") == old, "nothing gone before Sì")
    next(e for e in p.d.find_elements(By.CSS_SELECTOR, "#repair button") if e.text == "Sì").click()
    files = p.files()
    expect("salva.dt" not in files and files.get("contr.dt") == "0\r\n",
           "the saved game gone, its flag down: %r" % files)


SCENARIOS = [scenario_keys, scenario_goldens, scenario_whole_game, scenario_terminal_save_to_page,
             scenario_touch, scenario_storage_full, scenario_typed_symbols,
             scenario_screen_goldens]


def child(argv):
    """A Python child whose output the test reads: unbuffered, whatever the environment."""
    return subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                            env=dict(os.environ, PYTHONUNBUFFERED="1"))


def first_line(proc, what, timeout=20):
    """The child's first line, or a Failure that says which one kept silent."""
    ready, _, _ = select.select([proc.stdout], [], [], timeout)
    line = proc.stdout.readline() if ready else ""
    if not line:
        proc.kill()
        proc.wait()
        raise Failure("%s: no line in %d s (exit status %s)" % (what, timeout, proc.returncode))
    return line


class Suite:
    def __init__(self, web, source, terminal):
        self.web = os.path.abspath(web)
        self.source = os.path.abspath(source)
        self.chromium = shutil.which("chromium") or shutil.which("chromium-browser")
        self.chromedriver = shutil.which("chromedriver")
        self.terminal = None
        if terminal and shutil.which("tmux"):
            self.terminal = e2e.Suite(terminal, source)
        self.pages = []
        self.server = None
        self.port = 0

    def start_server(self):
        self.server = child([sys.executable, os.path.join(self.source, "web", "serve.py"),
                             self.web, str(self.port)])
        self.url = first_line(self.server, "web/serve.py's address").split()[-1]
        self.port = int(self.url.rstrip("/").rsplit(":", 1)[1])

    def stop_server(self):
        if self.server:
            self.server.terminate()
            self.server.wait()
            self.server = None

    def page(self, name, **kw):
        p = Page(self, name, **kw)
        self.pages.append(p)
        return p


def close_pages(suite):
    """What each scenario leaves: its pages closed, its terminal games stopped, the server up."""
    for p in suite.pages:
        try:
            p.close()
        except WebDriverException:
            pass
    suite.pages = []
    if suite.terminal:
        e2e.stop_games(suite.terminal)
    if not suite.server:
        suite.start_server()


def run_suite(web, source, terminal, scenarios, wanted, page=True, **settings):
    """Serves the page in `web` and runs the scenarios wanted (all when none is named) in
    headless Chromium; `settings` become the suite's attributes. The exit status, SKIP
    where the page, Selenium or Chromium is missing. Scenarios that play the terminal
    edition alone (page False) need none of them: only the terminal and tmux."""
    if not page:
        suite = Suite(web, source, terminal)
        for name, value in settings.items():
            setattr(suite, name, value)
        if not suite.terminal:
            print("SKIPPED: no terminal edition to play (TERMINAL_BINARY and tmux)")
            return SKIP
        began = time.monotonic()
        passed, failed = e2e.run_scenarios(suite, scenarios, wanted,
                                           cleanup=lambda s: e2e.stop_games(s.terminal))
        return e2e.summary(passed, failed, began)
    if webdriver is None:
        print("SKIPPED: python3-selenium is not installed")
        return SKIP
    suite = Suite(web, source, terminal)
    for name, value in settings.items():
        setattr(suite, name, value)
    if not os.path.exists(os.path.join(suite.web, "game.wasm")):
        print("SKIPPED: the web edition is not built (make web)")
        return SKIP
    if not suite.chromium or not suite.chromedriver:
        print("SKIPPED: chromium and chromium-driver are not installed")
        return SKIP
    suite.start_server()
    began = time.monotonic()
    try:
        passed, failed = e2e.run_scenarios(suite, scenarios, wanted, (Failure, WebDriverException),
                                           close_pages)
    finally:
        suite.stop_server()
    return e2e.summary(passed, failed, began)


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    web, source = argv[1], argv[2]
    terminal = argv[3] if len(argv) > 3 and os.path.isfile(argv[3]) else None
    wanted = set(a for a in argv[3 + (1 if terminal else 0):])
    return run_suite(web, source, terminal, SCENARIOS, wanted)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
