#!/usr/bin/env python3
"""The page around the game in headless Chromium: the file bar, the keys' focus, a
full storage, a damaged file, a new version, a phone and a screen reader.

The browser, the server and the game's helpers are web_test.py's.

Usage: web_page_test.py WEB_DIR SOURCE_DIR [SCENARIO...]
Exit status 0 when all ran scenarios passed, 1 on a failure, 77 when none could run.
"""

import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import web_test as w  # noqa: E402
from web_test import Failure, expect, has  # noqa: E402

if w.webdriver is not None:
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions import interaction
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
    from selenium.webdriver.common.actions.pointer_input import PointerInput
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys


def bar_text(p, id_):
    return p.js("return document.getElementById(arguments[0]).textContent", id_)


def download(p, folder, name):
    """Clicks the file bar's link of name; the bytes the browser saved."""
    for f in os.listdir(folder):
        os.remove(os.path.join(folder, f))
    link = p.wait_for("the link of " + name, lambda: next(
        (a for a in p.d.find_elements(By.CSS_SELECTOR, "#downloads a") if a.text == name), None))
    ActionChains(p.d).click(link).perform()
    path = os.path.join(folder, name)
    p.wait_for("the download of " + name, lambda: os.path.exists(path) and not any(
        f.endswith(".crdownload") for f in os.listdir(folder)))
    with open(path, "rb") as f:
        return f.read()


def scenario_file_bar(suite):
    """The links give the files as stored at the click: a save made in play, then the
    same file written by another tab. Tab to the file bar and a click on the game gives
    the game the keys again; so does a click after an upload. The test view's status is
    null while the game runs. Uploads: a settings file the game keeps is taken, a name
    the game does not keep and an upload into a full storage are refused, in Italian."""
    p = suite.page("bar")
    folder = tempfile.mkdtemp(prefix="tp-web-down-")
    up = tempfile.mkdtemp(prefix="tp-web-up-")
    try:
        p.load()
        p.d.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow",
                                                         "downloadPath": folder})
        w.start_game(p)
        expect(p.js("return window.tramaparole.status") is None, "no status while the game runs")
        w.to_search_type(p)
        w.to_play(p)
        p.keys("s")
        p.wait_for("the saved game stored", lambda: p.files().get("contr.dt") == "1\r\n")
        expect(download(p, folder, "salva.dt") == p.files()["salva.dt"].encode("latin-1"),
               "the download is the saved game as stored")
        # Another tab writes the file: the link gives its bytes.
        first = p.d.current_window_handle
        p.d.switch_to.new_window("tab")
        p.d.get(suite.url)
        p.put_file("salva.dt", b"written by the other tab\r\n")
        p.d.close()
        p.d.switch_to.window(first)
        expect(download(p, folder, "salva.dt") == b"written by the other tab\r\n",
               "the download is what the other tab stored")

        # Focus: Tab to the bar, a click on the game, and the game takes the keys.
        p.wait_screen("the message gone", lambda v: "Partita Salvata!" not in "".join(v["text"]),
                      timeout=10)
        for _ in range(6):
            p.keys(Keys.TAB)
            if p.js("return !!document.activeElement.closest('#bar')"):
                break
        expect(p.js("return !!document.activeElement.closest('#bar')"), "Tab reaches the bar")
        canvas = p.d.find_element(By.ID, "console")

        def pause_by_click_and_key():
            x, y = p.cell_offset(12, 60)
            ActionChains(p.d).move_to_element_with_offset(canvas, x, y).click().perform()
            p.keys("p")
            p.wait_screen("the pause", lambda v: has(v, 5, 63, "  P A U S A  "))
            p.keys("p")
            p.wait_screen("the pause over", lambda v: not has(v, 5, 63, "  P A U S A  "))

        pause_by_click_and_key()
        # An upload: a settings file of the game, then a click on the game.
        good = os.path.join(up, "colori.col")
        with open(good, "wb") as f:
            f.write(b"1,10,3,2,12\r\n")
        p.d.find_element(By.ID, "upload").send_keys(good)
        p.wait_for("the upload", lambda: bar_text(p, "uploaded") == "colori.col caricato")
        expect(p.files().get("colori.col") == "1,10,3,2,12\r\n", "the settings file stored")
        pause_by_click_and_key()
        # Refused, in Italian: a name the game does not keep, a full storage.
        other = os.path.join(up, "note.txt")
        with open(other, "wb") as f:
            f.write(b"x\r\n")
        p.d.find_element(By.ID, "upload").send_keys(other)
        p.wait_for("the refusal", lambda: bar_text(p, "uploaded")
                   == "note.txt non caricato: non è un file del gioco")
        p.js("const set = Storage.prototype.setItem; Storage.prototype.setItem = function (k, v) {"
             " if (k.endsWith('/impo.dxl')) throw new DOMException('full', 'QuotaExceededError');"
             " return set.call(this, k, v); };")
        before = p.files().get("impo.dxl")
        full = os.path.join(up, "impo.dxl")
        with open(full, "wb") as f:
            f.write(b"2\r\n")
        p.d.find_element(By.ID, "upload").send_keys(full)
        p.wait_for("the full storage said", lambda: bar_text(p, "uploaded")
                   == "impo.dxl non caricato: lo spazio del browser è pieno")
        expect(p.files().get("impo.dxl") == before, "the stored file kept: %r"
               % p.files().get("impo.dxl"))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(up, ignore_errors=True)


def scenario_upload_pair(suite):
    """The flag and the saved game go up as the pair the game reads: a flag that says
    "saved" alone, with no saved game stored, is refused with its reason; the two
    together are taken, and the title offers the saved game."""
    p = suite.page("pair")
    up = tempfile.mkdtemp(prefix="tp-web-pair-")
    try:
        p.load()
        flag = os.path.join(up, "contr.dt")
        with open(flag, "wb") as f:
            f.write(b"1\r\n")
        p.d.find_element(By.ID, "upload").send_keys(flag)
        want = ("contr.dt non caricato: segna una partita salvata, ma salva.dt non c'è:"
                " carica anche salva.dt")
        p.wait_for("the flag refused", lambda: bar_text(p, "uploaded") == want)
        expect("contr.dt" not in p.files(), "nothing stored: %r" % p.files())
        game = os.path.join(up, "salva.dt")
        with open(game, "wb") as f:
            f.write(w.e2e.saved_game_one_word_left())
        p.d.find_element(By.ID, "upload").send_keys(flag + "\n" + game)
        p.wait_for("both taken", lambda: sorted(bar_text(p, "uploaded").split("; "))
                   == ["contr.dt caricato", "salva.dt caricato"])
        expect(p.files().get("contr.dt") == "1\r\n", "the flag stored")
    finally:
        shutil.rmtree(up, ignore_errors=True)


def scenario_delivered_fetch_fails(suite):
    """The delivered files answered by an error page (HTTP 500): the page is not ready
    and says to reload it, rather than starting a game without its word lists."""
    p = suite.page("nodata")
    p.d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source":
        "const realFetch = window.fetch; window.fetch = function (url, ...rest) {"
        " if (String(url).endsWith('data/delivered.dat'))"
        "   return Promise.resolve(new Response('<html>Internal error</html>', {status: 500}));"
        " return realFetch.call(this, url, ...rest); };"})
    p.d.get(suite.url)
    p.wait_for("the reload message", lambda: p.js(
        "return document.getElementById('start').textContent")
        == "Impossibile caricare i file del gioco: ricarica la pagina", timeout=20)
    expect(not p.js("return document.body.classList.contains('ready')"), "the page not ready")


def scenario_damaged_file(suite):
    """A damaged settings file stops the game with its file error (status 1); the page
    offers, in Italian, the delivered copy back (after a confirmation; No keeps it) and
    the saved game away; the copy back, and the next game plays."""
    p = suite.page("damaged")
    p.load()
    p.put_file("colori.col", b"1,7\r\n")
    p.put_file("salva.dt", b"old\r\n")
    w.start_game(p)
    p.wait_screen("the file error", lambda v: any("colori.col" in t for t in v["text"]))
    p.keys("x")
    p.wait_for("the end", lambda: p.js("return document.body?.classList.contains('ended')"))
    expect(p.js("return window.tramaparole.status") == 1, "the file error's status")
    msg = bar_text(p, "message")
    expect("colori.col" in msg, "the game's message names the file: %r" % msg)
    labels = p.js("return Array.from(document.querySelectorAll('#repair button'))"
                  ".map((b) => b.textContent)")
    for want in ("Ripristina la copia originale di colori.col",
                 "Elimina la partita salvata (salva.dt)"):
        expect(want in labels, "the offer %r in %r" % (want, labels))

    def choose(label, answer):
        b = next(e for e in p.d.find_elements(By.CSS_SELECTOR, "#repair button")
                 if e.text == label)
        b.click()
        next(e for e in p.d.find_elements(By.CSS_SELECTOR, "#repair button")
             if e.text == answer).click()

    choose("Ripristina la copia originale di colori.col", "No")
    expect(p.files().get("colori.col") == "1,7\r\n", "No keeps the file")
    choose("Ripristina la copia originale di colori.col", "Sì")
    expect("colori.col ripristinato" in bar_text(p, "repair"), "the copy back said")
    with open(os.path.join(suite.source, "data", "colori.col"), "rb") as f:
        expect(p.files().get("colori.col", "").encode("latin-1") == f.read(),
               "the delivered copy stored")
    choose("Elimina la partita salvata (salva.dt)", "Sì")
    expect("salva.dt" not in p.files() and p.files().get("contr.dt") == "0\r\n",
           "the saved game gone, its flag down: %r" % p.files())
    p.d.find_element(By.ID, "again").click()
    p.wait_for("the page ready", lambda: p.js(
        "return document.body?.classList.contains('ready')"), timeout=20)
    w.start_game(p)
    w.to_search_type(p)
    w.to_play(p)


def site(suite, page, out):
    """The site made from the page's files in page, as the build makes it."""
    subprocess.run(["cmake", "-DPAGE=" + page, "-DDATA=" + os.path.join(suite.source, "data"),
                    "-DOUT=" + out, "-DICONS=" + os.path.join(suite.source, "docs"),
                    "-P", os.path.join(suite.source, "web", "site.cmake")],
                   check=True, stdout=subprocess.DEVNULL)
    old = time.time() - 3 * 365 * 86400  # served with old modification times
    for d, _, files in os.walk(out):
        for f in files:
            os.utime(os.path.join(d, f), (old, old))


def scenario_new_version(suite):
    """Python's plain http.server, old modification times, no cache headers: a rebuilt
    page reaches a player. In play the page is not reloaded: it says, outside the
    screen, that a new version is ready; the next start has it, with the old cache
    gone."""
    if not shutil.which("cmake"):
        print("  (no cmake to rebuild the site)")
        return
    root = tempfile.mkdtemp(prefix="tp-web-update-")
    server = None
    try:
        served, page = os.path.join(root, "site"), os.path.join(root, "page")
        shutil.copytree(suite.web, served)
        shutil.copytree(os.path.join(suite.source, "web", "page"), page)
        site(suite, page, served)
        server = w.child([sys.executable, "-m", "http.server", "0", "--bind", "127.0.0.1",
                          "--directory", served])
        line = w.first_line(server, "python3 -m http.server")
        port = int(line.split("port ")[1].split()[0])
        url = "http://127.0.0.1:%d/" % port
        p = suite.page("update")
        p.d.get(url)
        p.wait_for("the page ready", lambda: p.js(
            "return document.body?.classList.contains('ready')"), timeout=20)
        p.wait_for("the worker in charge", lambda: p.js(
            "return !!navigator.serviceWorker.controller"), timeout=10)
        p.d.refresh()  # the files once through the HTTP cache, as a visit leaves them
        p.wait_for("the page ready again", lambda: p.js(
            "return document.body?.classList.contains('ready')"), timeout=20)
        w.start_game(p)
        w.to_search_type(p)
        p.js("window.stillHere = true")
        # The rebuild: one page file changes.
        with open(os.path.join(page, "page.css"), "a") as f:
            f.write("#bar { letter-spacing: 1px; }\n")
        site(suite, page, served)
        p.d.execute_async_script(
            "const done = arguments[0]; navigator.serviceWorker.getRegistration()"
            ".then((r) => r.update()).then(() => done(), (e) => done(String(e)));")
        p.wait_for("the notice", lambda: p.js(
            "const n = document.getElementById('notice');"
            "return n && getComputedStyle(n).display !== 'none'"), timeout=15)
        notice = bar_text(p, "notice")
        expect(notice == "È pronta una nuova versione del gioco: arriverà alla prossima partita.",
               "the notice: %r" % notice)
        time.sleep(0.5)
        expect(p.js("return window.stillHere === true"), "the page in play was not reloaded")
        expect(has(p.view(), 2, 32, "- Scelta Ricerca -"), "the game goes on", p.view())
        # The game ends; "Gioca ancora" takes the new version.
        p.keys(Keys.ESCAPE)
        p.wait_for("the end", lambda: p.js("return document.body?.classList.contains('ended')")
                   or has(p.view(), 9, 8, "Esci al DOS (S/N)?"))
        if not p.js("return document.body?.classList.contains('ended')"):
            p.keys("s")
            p.wait_for("the end", lambda: p.js(
                "return document.body?.classList.contains('ended')"))
        p.d.find_element(By.ID, "again").click()
        p.wait_for("the new version", lambda: p.js(
            "return document.body?.classList.contains('ready') && window.stillHere === undefined"
            " && getComputedStyle(document.getElementById('bar')).letterSpacing === '1px'"),
            timeout=20)
        keys = p.d.execute_async_script(
            "const done = arguments[0]; caches.keys().then(done);")
        expect(len([k for k in keys if k.startswith("tramaparole-")]) == 1,
               "one cache left: %r" % keys)
        with open(os.path.join(served, "sw.js")) as f:
            name = f.read().split("const CACHE = '")[1].split("'")[0]
        expect(keys == [name], "the new version's cache: %r, not %r" % (keys, name))
        w.start_game(p)
        p.wait_screen("the intro", lambda v: has(v, 7, 29, "P  R  E  S  E  N  T  A"))
    finally:
        if server:
            server.terminate()
            server.wait()
        shutil.rmtree(root, ignore_errors=True)


class Finger:
    """Touches at exact points of the viewport (CSS pixels, fractions kept)."""

    def __init__(self, p):
        self.p = p
        self.fresh()

    def fresh(self):
        self.ab = ActionBuilder(self.p.d, mouse=PointerInput(interaction.POINTER_TOUCH, "finger"))
        self.f = self.ab.pointer_inputs[0]

    def to(self, x, y, ms=0):
        self.f.create_pointer_move(duration=ms, x=x, y=y)
        return self

    def down(self):
        self.f.create_pointer_down(button=0)
        return self

    def up(self):
        self.f.create_pointer_up(button=0)
        return self

    def go(self):
        self.ab.perform()
        self.fresh()  # the finger stays where it is, pressed or not


def near(p, rect, row, col, rng):
    """A point of cell (row, col) up to a third of the cell from its centre (the
    browser rounds a touch to whole CSS pixels: half a pixel of that third is left to
    it)."""
    left, top, wide, tall = rect
    cw, ch = wide / w.COLS, tall / w.ROWS
    dx, dy = cw / 3 - 0.5, ch / 3 - 0.5
    return (left + (col - 0.5) * cw + rng.uniform(-dx, dx),
            top + (row - 0.5) * ch + rng.uniform(-dy, dy))


def in_gap(rect, row, col, side):
    """A point in the gap beside cell (row, col), on `side` (-1 left, 1 right): 0.85 of
    a cell from its centre, nearer to it than to the letter beyond the gap."""
    left, top, wide, tall = rect
    cw, ch = wide / w.COLS, tall / w.ROWS
    return left + (col - 0.5 + 0.85 * side) * cw, top + (row - 0.5) * ch


def tap_button(p, label):
    p.wait_for("the %s key" % label, lambda: label in touch_keys(p))
    b = next(e for e in p.d.find_elements(By.CSS_SELECTOR, "#keys button") if e.text == label)
    r = p.js("const r = arguments[0].getBoundingClientRect();"
             "return [r.left + r.width / 2, r.top + r.height / 2];", b)
    Finger(p).to(*r).down().up().go()


def touch_keys(p):
    return p.js("return Array.from(document.querySelectorAll('#keys button'))"
                ".filter(b => b.offsetParent).map(b => b.textContent)")


def answer_no(p, what):
    """A question: the touch bar offers S\u00ec and No, and No is tapped."""
    p.wait_for("%s asked, S\u00ec and No offered" % what,
               lambda: touch_keys(p) == ["S\u00ec", "No"])
    tap_button(p, "No")
    p.wait_for("%s answered" % what, lambda: touch_keys(p) != ["S\u00ec", "No"])


def phone_layout(p, wide, tall):
    """The console and the word for the way the phone is held; the canvas's rect."""
    rect = p.canvas_rect()
    upright = p.js("const n = document.getElementById('upright');"
                   "return getComputedStyle(n).display !== 'none' && n.textContent")
    if wide > tall:
        # Whole device pixels a cell: short of the width by less than one a column.
        expect(rect[2] >= wide - 8 - w.COLS / 3.0, "sideways the console fills the width: %r"
               % rect)
        expect(rect[1] + rect[3] <= tall, "and fits the height: %r" % rect)
        expect(not upright, "nothing said sideways: %r" % upright)
    else:
        expect(rect[2] <= wide, "upright the console fits the width: %r" % rect)
        expect(upright and upright.startswith("Il gioco si gioca meglio con il telefono in "
                                              "orizzontale"), "upright said: %r" % upright)
        ok = p.d.find_element(By.ID, "upright-ok")
        r = p.js("const r = arguments[0].getBoundingClientRect();"
                 "return [r.left + r.width / 2, r.top + r.height / 2];", ok)
        Finger(p).to(*r).down().up().go()
        p.wait_for("the word closed", lambda: p.js(
            "return getComputedStyle(document.getElementById('upright')).display === 'none'"))
        rect = p.canvas_rect()
    return rect


def find_by_touch(p, words, where, todo, rect, rng, lens, gaps=False):
    """Each word by a finger's drag; with `gaps`, the first word's first letter is tapped
    in the gap on its one side and the drag starts in the gap on the other."""
    for word in todo:
        if w.word_found(p.view(), word, where[word]):
            continue  # the same text twice in the list: both crossed off at once
        cells = w.word_cells(word, words[word])
        if lens:
            # What the lens shows while the finger is down.
            p.js("window.lensSeen = []; const l = document.getElementById('lens');"
                 "const look = (e) => { const r = l.getBoundingClientRect();"
                 " window.lensSeen.push([getComputedStyle(l).display, l.dataset.cell,"
                 " r.top, r.bottom, e.clientY, r.left, r.right, e.clientX]); };"
                 "const c = document.getElementById('console');"
                 "c.addEventListener('pointerdown', look); c.addEventListener('pointermove', look);")
        start = near(p, rect, *cells[0], rng)
        if gaps:
            gaps = False
            side = 1 if cells[0][1] < 35 else -1
            Finger(p).to(*in_gap(rect, *cells[0], side)).down().up().go()
            p.wait_screen("a tap in a gap takes the letter beside it",
                          lambda v: v["fg"][cells[0][0] - 1][cells[0][1] - 1] == 15)
            start = in_gap(rect, *cells[0], -side)
        f = Finger(p).to(*start).down()
        for cell in cells[1:]:
            f.to(*near(p, rect, *cell, rng), ms=20)
        f.up().go()
        if lens:
            seen = p.js("return window.lensSeen")
            # Shown, on the cell, clear of the finger and never under the hand: above
            # it, or beside it where there is no room above.
            expect([s[1] for s in seen] == ["%d,%d" % c for c in cells] and
                   all(s[0] != "none" and not (s[2] <= s[4] <= s[3] and s[5] <= s[7] <= s[6])
                       and s[2] < s[4] for s in seen),
                   "the lens on each touched cell, clear of the finger: %r" % seen)
            lens = False
        selected = p.wait_screen("the selection of " + word, lambda v: all(
            v["fg"][r - 1][c - 1] == 15 for r, c in cells))
        expect(sum(v == 15 for r in range(3, 22) for v in selected["fg"][r - 1][2:35:2])
               == len(cells), "only the cells of %s selected" % word, selected)
        tap_button(p, "Spazio")
        p.wait_screen("%s found by touch" % word, lambda v: w.word_found(v, word, where[word])
                      or "Lista completata" in v["text"][4])


def scenario_phone(suite):
    """A phone with touch, zoom allowed: held sideways (844x390) the console fills the
    width; turned upright (390x844) mid-game, the page says once that the game plays
    best sideways, and it plays on. A whole game by touch, half of it each way, where
    every touch lands up to a third of a cell from the cell's centre: each word's cells,
    and only they, selected, and the word found; the lens shows the touched cell clear
    of the finger. Then "Schermo intero" takes the full screen and gives it back."""
    rng = random.Random(28)
    p = suite.page("phone", phone=(844, 390, 3.0))
    p.load()
    meta = p.js("return document.querySelector('meta[name=viewport]').content")
    expect("user-scalable=no" not in meta and "maximum-scale" not in meta,
           "zoom allowed: %r" % meta)
    expect(p.js("return document.getElementById('full').textContent") == "Schermo intero",
           "the full-screen control")
    rect = phone_layout(p, 844, 390)
    Finger(p).to(*near(p, rect, 13, 40, rng)).down().up().go()
    p.wait_for("the game started by a tap", lambda: p.js("return window.tramaparole.started"))
    p.wait_screen("the intro", lambda v: has(v, 7, 29, "P  R  E  S  E  N  T  A"))
    tap_button(p, "Avanti")
    p.wait_screen("the title", lambda v: has(v, 9, 30, "I S T R U Z I O N I:"))
    tap_button(p, "Esci (Esc)")
    answer_no(p, "leave from the title")
    rect = p.canvas_rect()
    col = p.view()["text"][14].index("<I>") + 2
    Finger(p).to(*near(p, rect, 15, col, rng)).down().up().go()
    p.wait_screen("the search type", lambda v: has(v, 2, 32, "- Scelta Ricerca -"))
    tap_button(p, "Invio")
    p.wait_screen("the settings screen", lambda v: has(v, 17, 29, "<SPAZIO>"))
    tap_button(p, "Esc")
    answer_no(p, "leave from the settings")
    tap_button(p, "Spazio")
    v = p.wait_screen("the play loop", lambda v: has(v, 2, 50, "T R A M A P A R O L E")
                      and has(v, 5, 63, " " * 13) and v["cursor"]["visible"], timeout=15)
    words, where = w.find_words(v), w.listed_words(v)
    expect(len(words) == 18, "18 words in the grid", v)
    p.wait_for("the play keys", lambda: "Suono" in touch_keys(p))
    tap_button(p, "Esc")
    answer_no(p, "the menu from play")
    order = sorted(words, key=lambda k: (len(k), k))
    find_by_touch(p, words, where, order[:9], rect, rng, lens=True)
    # Turned upright.
    p.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
    p.wait_for("the console refitted", lambda: p.canvas_rect()[2] < 390)
    rect = phone_layout(p, 390, 844)
    p.js("window.tramaparole.record()")
    find_by_touch(p, words, where, order[9:], rect, rng, lens=False, gaps=True)
    p.wait_for("the list complete", lambda: any(
        "Lista completata" in f["view"]["text"][4]
        for f in p.js("return window.tramaparole.frames()")), timeout=10)
    expect(not p.js("return getComputedStyle(document.getElementById('lens')).display"
                    " !== 'none'"), "the lens gone with the finger")
    # Sideways and upright again: the word was said once.
    for wide, tall in ((844, 390), (390, 844)):
        p.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": wide, "height": tall, "deviceScaleFactor": 3, "mobile": True})
        p.wait_for("the console refitted", lambda: (p.canvas_rect()[2] < wide) and
                   (p.canvas_rect()[2] > wide - 60))
    expect(p.js("return getComputedStyle(document.getElementById('upright')).display")
           == "none", "the word on holding the phone upright said only once")
    # "Schermo intero" and back.
    for full, label in ((True, "Esci dallo schermo intero"), (False, "Schermo intero")):
        p.d.find_element(By.ID, "full").click()
        p.wait_for("full screen %s" % full, lambda: p.js(
            "return [!!document.fullscreenElement, document.getElementById('full').textContent]")
            == [full, label])
    # No more games; a name typed as a phone's keyboard types it, into a field.
    answer_no(p, "another game")
    p.wait_for("the name's field", lambda: p.js("return !!document.getElementById('field')"))
    field = p.js("const f = document.getElementById('field'); return [f.getAttribute('inputmode'),"
                 " f.getAttribute('autocapitalize'), f.getAttribute('enterkeyhint'), f.maxLength];")
    expect(field == ["text", "characters", "done", 21], "a field for the phone's keyboard: %r"
           % field)
    tap_field = p.js("const r = document.getElementById('field').getBoundingClientRect();"
                     "return [r.left + r.width / 2, r.top + r.height / 2];")
    Finger(p).to(*tap_field).down().up().go()
    p.wait_for("the field focused", lambda: p.js(
        "return document.activeElement && document.activeElement.id === 'field'"))
    p.d.execute_cdp_cmd("Input.insertText", {"text": "DITOX"})
    p.wait_screen("the name typed", lambda v: has(v, 20, 30, "DITOX"))
    for kind in ("rawKeyDown", "keyUp"):
        p.d.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": kind, "key": "Backspace", "code": "Backspace", "windowsVirtualKeyCode": 8})
    p.wait_screen("a letter taken back", lambda v: has(v, 20, 30, "DITO."))
    tap_button(p, "Invio")
    p.wait_screen("the new table", lambda v: "DITO" in v["text"][4] and
                  not p.js("return !!document.getElementById('field')"))
    tap_button(p, "Avanti")
    p.wait_for("the game over", lambda: p.js("return window.tramaparole.status") == 0)
    expect(touch_keys(p) == [], "no touch keys after the end: %r" % touch_keys(p))
    expect(p.js("return document.activeElement.id") == "again", "focus on Gioca ancora")


def ax_nodes(p):
    nodes = p.d.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
    return {n["nodeId"]: n for n in nodes}


def ax_name(n):
    return n.get("name", {}).get("value", "") if not n.get("ignored") else ""


def ax_live(nodes, n):
    """The node is in a polite live region."""
    while n:
        if any(q["name"] == "live" and q["value"]["value"] == "polite"
               for q in n.get("properties", [])):
            return True
        n = nodes.get(n.get("parentId"))
    return False


def screen_rows(v, moving=()):
    """The rows of the view as a reader gets them: lines and blocks are not words, and
    the cells the game says move by themselves are left out."""
    text = list(v["text"])
    for row, col, length in moving:
        t = text[row - 1]
        text[row - 1] = t[:col - 1] + " " * length + t[col - 1 + length:]
    out = []
    for t in text:
        t = "".join(" " if 0x2500 <= ord(c) <= 0x259f else c for c in t)
        if t.strip():
            out.append(" ".join(t.split()))
    return out


def ax_has_screen(p, what):
    """Every row of the screen shown now is text in the accessibility tree."""
    def missing():
        rows = screen_rows(p.view(), p.js("return window.tramaparole.asked().moving"))
        texts = set(" ".join(ax_name(n).split()) for n in ax_nodes(p).values())
        return rows, [r for r in rows if r not in texts]
    try:
        p.wait_for("the %s in the accessibility tree" % what,
                   lambda: (lambda r, m: r and not m)(*missing()), timeout=6)
    except Failure:
        raise Failure("the %s's rows missing from the accessibility tree: %r"
                      % (what, missing()[1]))


def ax_said(p, pred):
    nodes = ax_nodes(p)
    return [ax_name(n) for n in nodes.values() if pred(ax_name(n)) and ax_live(nodes, n)]


def hears(p, what, start, once=True):
    """A sentence said in the polite live region, starting with `start`; said once."""
    said = p.wait_for(what + " said", lambda: ax_said(p, lambda t: t.startswith(start)))
    if once:
        # The tree names a sentence twice (its paragraph and its text): the page's own.
        times = p.js("return Array.from(document.querySelectorAll('#said p'))"
                     ".filter(q => q.textContent.startsWith(arguments[0])).length", start)
        expect(times == 1, "%s said once: %r" % (what, times))
    return said[0]


def scenario_screen_reader(suite):
    """A walk through the screens by keyboard, reading the accessibility tree: each
    screen's rows are text, and what the game says is said in a polite live region, in
    plain Italian words: each screen and question once, the chosen item, the cell the
    cursor moved to, the letter chosen, a refusal, the pause and its end, the top ten,
    a word found. Idle play changes the tree only where the clock moves: at most one
    layout a second, the scrolling decoration left out."""
    p = suite.page("reader")
    p.load()
    w.start_game(p)
    p.wait_screen("the intro", lambda v: has(v, 7, 29, "P  R  E  S  E  N  T  A"))
    ax_has_screen(p, "intro")
    hears(p, "the intro", "TRAMAPAROLE 4.1, presentazione")
    p.keys("x")
    p.wait_screen("the title", lambda v: has(v, 9, 30, "I S T R U Z I O N I:"))
    ax_has_screen(p, "title")
    hears(p, "the title", "TRAMAPAROLE, istruzioni")
    p.keys(Keys.ESCAPE)
    hears(p, "the question to leave", "Esci al DOS? S\u00ec o no.")
    p.keys("n", "i")
    p.wait_screen("the search type", lambda v: has(v, 2, 32, "- Scelta Ricerca -"))
    hears(p, "the search type", "Scelta ricerca.")
    p.keys(Keys.ARROW_DOWN)
    chosen = hears(p, "the type chosen", "Parole ", once=False)
    expect(any(chosen in t for t in p.view()["text"]), "the chosen type is on the screen: %r"
           % chosen)
    p.keys(Keys.ARROW_UP)
    w.to_play(p)
    hears(p, "the settings", "Impostazioni.")
    hears(p, "play", "Si gioca")
    v = p.wait_screen("the start sequence over", lambda v: has(v, 5, 63, " " * 13))
    ax_has_screen(p, "play screen")
    for t in ax_said(p, lambda t: True):
        expect("P A U" not in t and "S T A" not in t and "Cursore" not in t,
               "plain words only: %r" % t)
    # Idle play: the layouts counted.
    p.d.execute_cdp_cmd("Performance.enable", {})

    def layouts():
        m = p.d.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
        return next(x["value"] for x in m if x["name"] == "LayoutCount")
    before, t0 = layouts(), time.time()
    time.sleep(6)
    count, span = layouts() - before, time.time() - t0
    expect(count <= span + 1, "idle play: %d layouts in %.1f s" % (count, span))
    words, where = w.find_words(v), w.listed_words(v)
    p.keys(Keys.ARROW_DOWN)
    v = p.wait_screen("the cursor moved", lambda v: v["cursor"]["row"] == 4)
    letter = v["text"][3][2]
    hears(p, "the cell moved to", "%s, riga 2, colonna 1" % letter)
    p.keys(Keys.ENTER)
    hears(p, "the letter chosen", "Scelta " + letter)
    p.keys(" ")
    hears(p, "the refusal", "Parola rifiutata")
    p.keys("p")
    hears(p, "the pause", "Pausa. Devi scoprire ancora 18 parole.")
    p.keys("x")
    hears(p, "the end of the pause", "Fine della pausa")
    p.keys(Keys.F1)
    hears(p, "the top ten", "Primi dieci posti")
    p.keys("x")
    p.keys(Keys.ESCAPE)
    hears(p, "the question of the menu", "Vai al men\u00fa? S\u00ec o no.")
    p.keys("n")
    found = w.find_by_keyboard(p, words, where)
    hears(p, "the found word", "Trovata: " + found)


SCENARIOS = [scenario_file_bar, scenario_upload_pair, scenario_delivered_fetch_fails,
             scenario_damaged_file, scenario_new_version, scenario_phone,
             scenario_screen_reader]


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    return w.run_suite(argv[1], argv[2], None, SCENARIOS, set(argv[3:]))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
