#!/usr/bin/env python3
"""The game in a real terminal and with real sound, driven as a player drives it.

Each scenario starts the game binary in its own tmux server (a private socket in its
scratch folder, removed with it, an 80x25 window, a fresh game folder made from data/), sends real key sequences, and
reads the screen back with its colours from capture-pane. The default sound device
is routed to a WAV file through ALSA's file plugin over the null device, so the
tones can be checked from outside.

Usage: e2e.py BINARY SOURCE_DIR [SCENARIO...]
Exit status 0 when all ran scenarios passed, 1 on a failure, 77 when none could run.
"""

import math
import os
import re
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import time

SKIP = 77
ROWS, COLS = 25, 80

# Terminal colour numbers (black, red, green, yellow, blue, magenta, cyan, white)
# as the game's text colours (black, blue, green, cyan, red, magenta, brown, grey).
FROM_TERMINAL = [0, 4, 2, 6, 1, 5, 3, 7]

class Failure(Exception):
    pass


class Cell:
    __slots__ = ("ch", "fg", "bg", "attrs")

    def __init__(self, ch=" ", fg=7, bg=0, attrs=frozenset()):
        self.ch, self.fg, self.bg, self.attrs = ch, fg, bg, attrs

    @property
    def blink(self):
        return "blink" in self.attrs

    def look(self):
        return self.fg, self.bg, self.attrs

    def __repr__(self):
        return "%r fg %d bg %d%s" % (self.ch, self.fg, self.bg,
                                     "".join(" " + a for a in sorted(self.attrs)))


def game_colour(terminal, default):
    if terminal is None:
        return default
    if terminal < 16:
        return FROM_TERMINAL[terminal & 7] + (8 if terminal >= 8 else 0)
    return terminal  # a 256-colour index: never one of ours


# The SGR attributes the game sends (terminfo's bold, dim, smul, blink and rev) and the
# codes that end them. Anything else in a capture (italics, strike-through, styled
# underlines, RGB colours...) is output the game never meant: the test fails on it.
ATTR_ON = {1: "bold", 2: "dim", 4: "underline", 5: "blink", 7: "reverse"}
ATTR_OFF = {22: {"bold", "dim"}, 24: {"underline"}, 25: {"blink"}, 27: {"reverse"}}


def apply_sgr(params, state):
    """Applies one SGR sequence's parameters (text between ESC [ and m) to state, a dict
    of fg, bg and attrs."""
    groups = params.split(";") if params else [""]
    j = 0
    while j < len(groups):
        group = groups[j]
        if ":" in group:
            # Sub-parameters: tmux writes only styled underlines and colours this way.
            raise Failure("SGR attribute %r the game never sends" % group)
        p = int(group) if group else 0
        if p == 0:
            state.update(fg=None, bg=None, attrs=frozenset())
        elif p in ATTR_ON:
            state["attrs"] = state["attrs"] | {ATTR_ON[p]}
        elif p in ATTR_OFF:
            state["attrs"] = state["attrs"] - ATTR_OFF[p]
        elif 30 <= p <= 37:
            state["fg"] = p - 30
        elif 90 <= p <= 97:
            state["fg"] = p - 90 + 8
        elif p == 39:
            state["fg"] = None
        elif 40 <= p <= 47:
            state["bg"] = p - 40
        elif 100 <= p <= 107:
            state["bg"] = p - 100 + 8
        elif p == 49:
            state["bg"] = None
        elif p in (38, 48) and j + 2 < len(groups) and groups[j + 1] == "5":
            state["fg" if p == 38 else "bg"] = int(groups[j + 2])
            j += 2
        else:
            raise Failure("SGR attribute %r the game never sends in \\e[%sm" % (group, params))
        j += 1


def parse_capture(text, rows=ROWS, cols=COLS):
    """Cells of `capture-pane -p -e -N` output: characters with their colours and
    attributes. Bold text in colours 0-7 shows bright and reverse swaps the colours, as
    a terminal shows them; the attributes stay in the cell as well."""
    grid = []
    # Attributes carry on from one line to the next: tmux repeats none at a line start.
    state = {"fg": None, "bg": None, "attrs": frozenset()}
    for line in text.split("\n")[:rows]:
        row = []
        i = 0
        while i < len(line):
            ch = line[i]
            if ch == "\x1b" and i + 1 < len(line) and line[i + 1] == "[":
                m = re.match(r"\x1b\[([0-9;:]*)([@-~])", line[i:])
                if not m:
                    i += 1
                    continue
                i += len(m.group(0))
                if m.group(2) == "m":
                    apply_sgr(m.group(1), state)
                continue
            if ch == "\x1b":
                i += 1
                continue
            attrs = state["attrs"]
            f, b = game_colour(state["fg"], 7), game_colour(state["bg"], 0)
            if "bold" in attrs and f < 8:
                f += 8
            if "reverse" in attrs:
                f, b = b, f
            row.append(Cell(ch, f, b, attrs))
            i += 1
        while len(row) < cols:
            row.append(Cell())
        grid.append(row[:cols])
    while len(grid) < rows:
        grid.append([Cell() for _ in range(cols)])
    return grid


class Screen:
    def __init__(self, grid, colours=256):
        self.grid = grid
        self.colours = colours  # of the terminal the game drew on

    def plain_attrs(self, fg):
        """The attributes a cell of game colour fg has on a colour terminal, blink aside:
        none, or bold for a bright colour where the terminal has only eight."""
        return frozenset({"bold"}) if self.colours < 16 and fg >= 8 else frozenset()

    def cell(self, row, col):
        return self.grid[row - 1][col - 1]

    def text(self, row, col, n):
        return "".join(c.ch for c in self.grid[row - 1][col - 1:col - 1 + n])

    def row(self, row):
        return self.text(row, 1, COLS)

    def has(self, row, col, text, fg=None, bg=None, blink=None, attrs=None):
        """Text at row, col; with a colour or blink asked for, also the attributes: attrs
        exactly when given, else those of plain_attrs (blink as asked, or as it is)."""
        looks = fg is not None or bg is not None or blink is not None or attrs is not None
        for k, ch in enumerate(text):
            c = self.cell(row, col + k)
            if c.ch != ch:
                return False
            if fg is not None and c.fg != fg:
                return False
            if bg is not None and c.bg != bg:
                return False
            if blink is not None and c.blink != blink:
                return False
            if attrs is not None:
                if c.attrs != frozenset(attrs):
                    return False
            elif looks and c.attrs - {"blink"} != self.plain_attrs(c.fg):
                return False
        return True

    def blank(self):
        return all(c.ch == " " for r in self.grid for c in r)

    def dump(self):
        return "\n".join("%2d|%s|" % (r + 1, self.row(r + 1)) for r in range(len(self.grid)))


def terminfo_name():
    for name in ("tmux-256color", "screen-256color", "screen"):
        for base in ("/usr/share/terminfo", "/lib/terminfo", "/etc/terminfo"):
            if os.path.exists(os.path.join(base, name[0], name)):
                return name
    return "screen"


class Game:
    """One run of the game in a tmux window of its own."""

    def __init__(self, suite, name, cols=COLS, rows=ROWS):
        self.suite = suite
        self.dir = tempfile.mkdtemp(prefix="tp-e2e-%s-" % name)
        self.folder = os.path.join(self.dir, "game")
        # The server's socket lives and goes with the scratch folder.
        self.socket = os.path.join(self.dir, "tmux.sock")
        self.cols, self.rows = cols, rows
        self.sound = os.path.join(self.dir, "sound.wav")
        self.sound_device = True  # False: a default device that cannot be opened
        self.env = ""  # more VAR=value words for the game's environment
        self.args = ""  # the game's arguments, as shell words
        self.prelude = ""  # shell lines run before the game
        self.conf = os.path.join(self.dir, "tmux.conf")
        data = os.path.join(suite.source, "data")
        shutil.copytree(data, self.folder)

    def put_file(self, name, data):
        with open(os.path.join(self.folder, name), "wb") as f:
            f.write(data)

    def remove_file(self, name):
        os.remove(os.path.join(self.folder, name))

    def file(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def tmux(self, *args, check=True):
        r = subprocess.run(["tmux", "-S", self.socket, "-f", self.conf] + list(args),
                           capture_output=True, text=True)
        if check and r.returncode != 0:
            raise Failure("tmux %s: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout

    def start(self):
        with open(self.conf, "w") as f:
            f.write('set -g default-terminal "%s"\n' % terminfo_name())
            f.write("set -g remain-on-exit on\nset -g status off\nset -g history-limit 200\n")
        asound = os.path.join(self.dir, "asound.conf")
        with open(asound, "w") as f:
            if self.sound_device:
                f.write('pcm.!default {\n  type file\n  slave.pcm "e2enull"\n'
                        '  file "%s"\n  format "wav"\n}\npcm.e2enull {\n  type null\n}\n'
                        % self.sound)
            else:
                f.write("pcm.!default {\n  type hw\n  card 97\n}\n")
        run = os.path.join(self.dir, "run.sh")
        with open(run, "w") as f:
            # The shell outlives the game, so the terminal left behind can be read:
            # its modes compared with those from before, the cursor, the screen.
            f.write("trap '' INT\n"
                    "before=$(stty -g)\n"
                    "cd '%s' || exit 99\n"
                    "%s"
                    "env LANG=C.UTF-8 LC_ALL=C.UTF-8 ALSA_CONFIG_PATH='%s' "
                    "ASAN_OPTIONS=detect_leaks=0 %s '%s' %s 2>'%s/stderr.txt'\n"
                    "st=$?\n"
                    "[ \"$before\" = \"$(stty -g)\" ] && echo > '%s/tty-same'\n"
                    "echo $st > '%s/status.tmp' && mv '%s/status.tmp' '%s/status.txt'\n"
                    "exec sleep 300\n"
                    % (self.folder, self.prelude, asound, self.env, self.suite.binary, self.args,
                       self.dir,
                       self.dir, self.dir, self.dir, self.dir))
        self.tmux("new-session", "-d", "-s", "e2e", "-x", str(self.cols), "-y", str(self.rows),
                  "sh", run)

    def stop(self):
        self.tmux("kill-server", check=False)
        if not self.suite.keep:
            shutil.rmtree(self.dir, ignore_errors=True)

    # Input.
    def keys(self, *names):
        self.tmux("send-keys", "-t", "e2e", *names)

    def raw(self, data):
        self.tmux("send-keys", "-t", "e2e", "-H", *("%02x" % b for b in data))

    def game_pid(self):
        """The game's process: the child of the pane's shell that is not the sleep."""
        shell = int(self.info("#{pane_pid}"))
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    stat = f.read()
            except OSError:
                continue
            comm = stat[stat.index("(") + 1:stat.rindex(")")]
            ppid = int(stat[stat.rindex(")") + 2:].split()[1])
            if ppid == shell and comm != "sleep":
                return int(entry)
        return None

    # Output.
    def screen(self):
        out = self.tmux("capture-pane", "-p", "-e", "-N", "-t", "e2e")
        return Screen(parse_capture(out, self.rows, self.cols), self.colours())

    def colours(self):
        """Colours of the game's terminal, from its terminfo entry."""
        m = re.search(r"(?:^|\s)TERM=(\S+)", self.env)
        term = m.group(1) if m else terminfo_name()
        r = subprocess.run(["tput", "-T", term, "colors"], capture_output=True, text=True)
        try:
            return int(r.stdout.strip())
        except ValueError:  # no tput: what the entries we choose have
            return 8 if term == "screen" else 256

    def info(self, fmt):
        return self.tmux("display", "-p", "-t", "e2e", fmt).strip()

    def status(self):
        try:
            with open(os.path.join(self.dir, "status.txt")) as f:
                return int(f.read().strip())
        except (OSError, ValueError):
            return None

    def stderr(self):
        try:
            with open(os.path.join(self.dir, "stderr.txt"), "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""

    def wait_for(self, what, pred, timeout=5.0):
        """Polls the screen until pred(screen) holds; returns that screen."""
        end = time.monotonic() + timeout * self.suite.slow
        while True:
            s = self.screen()
            if pred(s):
                return s
            if self.status() is not None and what != "exit":
                raise Failure("the game ended (status %s) while waiting for %s\n%s\nstderr: %s"
                              % (self.status(), what, s.dump(), self.stderr()))
            if time.monotonic() > end:
                raise Failure("timed out waiting for %s\n%s" % (what, s.dump()))
            time.sleep(0.02)

    def wait_exit(self, timeout=5.0):
        end = time.monotonic() + timeout * self.suite.slow
        while self.status() is None:
            if time.monotonic() > end:
                raise Failure("the game did not end\n" + self.screen().dump())
            time.sleep(0.02)
        time.sleep(0.05)
        return self.status()

    def expect_restored(self):
        if not os.path.exists(os.path.join(self.dir, "tty-same")):
            raise Failure("terminal modes not restored after the game")
        if self.info("#{alternate_on}") != "0":
            raise Failure("terminal left on the alternate screen")
        if self.info("#{cursor_flag}") != "1":
            raise Failure("cursor left hidden")


def expect(cond, message, screen=None):
    if not cond:
        raise Failure(message + ("\n" + screen.dump() if screen else ""))


def expect_cell(s, row, col, text, fg=None, bg=None, blink=None, what="", attrs=None):
    if not s.has(row, col, text, fg, bg, blink, attrs):
        got = [s.cell(row, col + k) for k in range(len(text))]
        raise Failure("%s: at %d,%d want %r fg %s bg %s blink %s attrs %s, got %s\n%s"
                      % (what, row, col, text, fg, bg, blink, attrs, got, s.dump()))


# Sound analysis.

def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 44 or data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise Failure("sound capture is no WAV file (%d bytes)" % len(data))
    channels, rate = struct.unpack_from("<HI", data, 22)
    bits = struct.unpack_from("<H", data, 34)[0]
    pos = data.find(b"data", 12)
    if channels != 1 or bits != 16 or pos < 0:
        raise Failure("unexpected WAV format: %d channels, %d bits" % (channels, bits))
    body = data[pos + 8:]
    body = body[:len(body) - len(body) % 2]
    return rate, struct.unpack("<%dh" % (len(body) // 2), body)


def segments(samples, rate, threshold=800):
    """Sounding stretches as (start, end) sample indices, from 1 ms windows."""
    win = max(1, rate // 1000)
    out = []
    start = None
    for w in range(0, len(samples), win):
        loud = max((abs(x) for x in samples[w:w + win]), default=0) >= threshold
        if loud and start is None:
            start = w
        elif not loud and start is not None:
            out.append((start, w))
            start = None
    if start is not None:
        out.append((start, len(samples)))
    # The edges to the sample: where the fades cross the threshold.
    exact = []
    for a, b in out:
        loud = [i for i in range(a, b) if abs(samples[i]) >= threshold]
        exact.append((loud[0], loud[-1] + 1))
    return exact


def frequency(samples, rate, a, b):
    """Pitch from the first and last rising zero crossings, interpolated."""
    ups = []
    for i in range(a + 1, b):
        if samples[i - 1] < 0 <= samples[i]:
            x0, x1 = samples[i - 1], samples[i]
            ups.append(i - 1 + (-x0) / (x1 - x0))
    if len(ups) < 3:
        return 0.0
    return (len(ups) - 1) * rate / (ups[-1] - ups[0])


NOTE_O6 = {"c": 4186, "c#": 4435, "d": 4699, "d#": 4978, "e": 5274, "f": 5588,
           "f#": 5920, "g": 6272, "g#": 6645, "a": 7040, "a#": 7459, "b": 7902}


def note(name, octave):
    return math.floor(NOTE_O6[name] / 2 ** (6 - octave) + 0.5)


# Scenarios.

def intro_visible(s):
    return s.has(7, 29, "P  R  E  S  E  N  T  A")


def animation_running(s):
    # The first red asterisk along the top edge of the frame.
    return any(s.cell(3, c).ch == "*" and s.cell(3, c).fg == 4 for c in range(13, 69))


def to_title(g):
    g.wait_for("the intro animation", animation_running)
    g.keys("Right")
    return g.wait_for("the title screen", lambda s: s.has(9, 30, "I S T R U Z I O N I:"))


def to_search_type(g):
    to_title(g)
    g.keys("i")
    # The terminal gets a frame top to bottom: wait for the highlighted label, drawn
    # last, and for the bottom row, sent last.
    return g.wait_for("the search-type screen", lambda s: s.has(2, 32, "- Scelta Ricerca -")
                      and s.has(25, 68, "\u255a" + "\u2550" * 9 + "\u255d")
                      and any(s.cell(r, 33).bg == 2 and s.cell(r, 33).fg == 1
                              for r in range(5, 16, 2)))


def leave_from_play(g):
    """From the play loop: Esc and "s" to the title, Esc and "s" out of the game; it ends
    with status 0 and the terminal as it was."""
    g.keys("Escape")
    g.wait_for("the question to leave the game", lambda s: "(S/N)" in "".join(
        s.row(r) for r in range(1, 26)))
    g.keys("s")
    g.wait_for("the title screen", lambda s: s.has(9, 30, "I S T R U Z I O N I:"))
    g.keys("Escape")
    g.wait_for("the exit question", lambda s: s.has(9, 8, "Esci al DOS (S/N)?"))
    g.keys("s")
    expect(g.wait_exit(timeout=10) == 0, "exit status %s: %s" % (g.status(), g.stderr()))
    g.expect_restored()


def scenario_intro_tune(suite):
    """The intro screen's glyphs and colours, and its tune: pitch, length, real time."""
    g = suite.game("intro")
    g.start()
    s = g.wait_for("the intro screen", intro_visible)
    shown = time.monotonic()
    # Delivered colours 1,7,2,1,10: blocks in blue on green, title in blue on grey.
    expect_cell(s, 9, 16, "\u2588" + "\u2580" * 48 + "\u2588", fg=1, bg=2, what="band top")
    expect_cell(s, 11, 16, "\u2588" + "\u2584" * 48 + "\u2588", fg=1, bg=2, what="band bottom")
    expect_cell(s, 10, 18, " T  R  A  M  A  P  A  R  O  L  E   (Ver. 4.1) ", fg=1, bg=7,
                what="title line")
    expect_cell(s, 14, 23, "TRAMAPAROLE 3.2", fg=15, bg=0, what="credit title")
    g.wait_for("the intro animation", animation_running)
    waited = time.monotonic() - shown
    # The tune lasts 10/15 s + 0.1 s; the null device takes the samples at once, so
    # only the game's own pacing can make the animation wait for it.
    expect(waited >= 0.6, "the animation began %.3f s after the intro screen: the tune "
           "did not take its time" % waited)
    pid = g.game_pid()
    expect(pid is not None, "no game process")
    os.kill(pid, signal.SIGTERM)
    st = g.wait_exit()
    expect(st == 128 + signal.SIGTERM, "exit status %s after SIGTERM" % st)
    g.expect_restored()

    rate, samples = read_wav(g.sound)
    segs = segments(samples, rate)
    tune = [("f#", 4), ("f", 4), ("d#", 4), ("c", 4), ("a#", 3), ("g", 3), ("f#", 3),
            ("f", 3), ("d#", 3), ("c", 3)]
    expect(len(segs) >= len(tune), "%d notes captured, want %d" % (len(segs), len(tune)))
    note_len = 4 / 30 * 60 / 120  # l30 at tempo 120
    t0 = segs[0][0]
    for k, ((name, octave), (a, b)) in enumerate(zip(tune, segs)):
        want = note(name, octave)
        got = frequency(samples, rate, a, b)
        expect(abs(got - want) <= want * 0.02,
               "note %d (%s%d): %.1f Hz, want %d" % (k + 1, name, octave, got, want))
        length = (b - a) / rate
        expect(abs(length - note_len * 7 / 8) <= 0.010,
               "note %d sounds %.4f s, want %.4f" % (k + 1, length, note_len * 7 / 8))
        onset = (a - t0) / rate
        expect(abs(onset - k * note_len) <= 0.010,
               "note %d starts at %.4f s, want %.4f" % (k + 1, onset, k * note_len))
    # The closing pause P20 is written as silence: the capture runs on past the last note.
    total = len(samples) / rate - t0 / rate
    want_total = 10 * note_len + 0.1
    expect(total >= want_total - 0.010, "capture ends %.3f s after the first note, want %.3f"
           % (total, want_total))


def scenario_intro_without_sound_device(suite):
    """No usable sound device: the game is silent, yet the tune still takes its time."""
    g = suite.game("nosound")
    g.sound_device = False
    g.start()
    g.wait_for("the intro screen", intro_visible)
    shown = time.monotonic()
    g.wait_for("the intro animation", animation_running)
    waited = time.monotonic() - shown
    expect(waited >= 0.6, "the silent tune took %.3f s" % waited)
    g.keys("Right")
    g.wait_for("the title screen", lambda s: s.has(9, 30, "I S T R U Z I O N I:"))
    expect(g.stderr() == "", "unexpected standard error: %r" % g.stderr())


def scenario_search_type_and_esc(suite):
    """Glyphs of the search-type screen, the Up and Down keys in their terminal forms,
    and Esc leaving the program with the terminal as it was."""
    g = suite.game("search")
    g.start()
    s = to_search_type(g)
    expect_cell(s, 4, 31, "\u2554" + "\u2550" * 19 + "\u2557", fg=15, what="list box")
    expect_cell(s, 20, 34, "\u2191", fg=10, what="up arrow")
    expect_cell(s, 20, 38, "\u2193", fg=10, what="down arrow")
    expect_cell(s, 22, 36, "\u25c4\u2518", fg=10, what="Enter symbol")
    # The side frames' bottom edges on row 25 are written without scrolling the screen.
    expect_cell(s, 25, 68, "\u255a" + "\u2550" * 9 + "\u255d", fg=14, what="row 25 frame")
    expect_cell(s, 2, 3, "\u2554", fg=14, what="top frame still in place")
    expect_cell(s, 5, 33, "Parole Italiane..", fg=1, bg=2, what="stored type highlighted")

    for key, row in (("Down", 7), (b"\x1bOB", 9), ("Up", 7), (b"\x1bOA", 5)):
        if isinstance(key, bytes):
            g.raw(key)
        else:
            g.keys(key)
        g.wait_for("label on row %d highlighted after %r" % (row, key),
                   lambda s, r=row: s.cell(r, 33).bg == 2 and s.cell(r, 33).fg == 1)
    g.keys("Escape")
    st = g.wait_exit()
    expect(st == 0, "exit status %s after Esc" % st)
    g.expect_restored()
    s = g.screen()
    expect(s.blank(), "the cleared screen should stay in the terminal", s)
    expect(g.stderr() == "", "unexpected standard error: %r" % g.stderr())


def records(first_name, first_time):
    lines = ['"%s","%s"' % (first_name, first_time)] + ['"---------------","9999"'] * 9
    return ("\r\n".join(lines) + "\r\n").encode()


def scenario_play_screen(suite):
    """The play screen through the real renderer, and every play key in its terminal form."""
    g = suite.game("play")
    # Screen blue, panel background 10 (shown green), frame green, letters blue, 10 minutes;
    # a best record, so the record line blinks.
    g.put_file("colori.col", b"1,10,2,1,10\r\n")
    g.put_file("tempo.max", records("Anna", "0345"))
    g.start()
    to_search_type(g)
    g.keys("Enter")
    g.wait_for("the settings screen", lambda s: s.has(17, 29, "<SPAZIO>"))
    g.keys("Space")
    s = g.wait_for("the play screen", lambda s: s.has(2, 50, "T R A M A P A R O L E", fg=15))
    g.wait_for("the start sequence", lambda s: s.has(5, 63, "S T A R T ! !"), timeout=8)
    g.wait_for("the play loop", lambda s: s.has(5, 63, " " * 13) and
               g.info("#{cursor_flag}") == "1", timeout=5)
    s = g.screen()
    expect_cell(s, 1, 40, "\u2554\u2550\u2550\u2550\u2557   \u2554", fg=2, bg=1, what="title bar")
    expect_cell(s, 2, 38, "\u2584", fg=0, bg=1, what="shadow corner")
    expect_cell(s, 3, 38, "\u2588", fg=0, bg=1, what="shadow side")
    expect_cell(s, 23, 2, "\u2580" * 37, fg=0, bg=1, what="shadow bottom")
    # Panel background 10 shows as its dim colour, green.
    expect_cell(s, 2, 1, "\u2588", fg=2, bg=2, what="panel frame")
    expect_cell(s, 22, 2, "\u2584" * 35, fg=2, bg=2, what="panel frame bottom")
    expect_cell(s, 3, 4, " ", bg=2, what="grid gap")
    expect(s.cell(3, 3).ch.isalpha() and s.cell(3, 3).fg == 1 and s.cell(3, 3).bg == 2,
           "grid letter in blue on green: %r" % s.cell(3, 3), s)
    # Row 25 ends with its last cell written and nothing scrolled.
    expect_cell(s, 25, 40, "\u255a" + "\u2550" * 11 + "\u2569", fg=2, bg=1, what="row 25")
    expect_cell(s, 25, 79, "\u255d ", fg=2, bg=1, what="row 25 column 80")
    expect_cell(s, 4, 40, "\u2554", fg=2, what="boxes still in place")
    expect_cell(s, 24, 42, "<P>=pausa", what="hints")
    expect_cell(s, 24, 53, "<Esc>=Men\u00fa", what="accented hint")
    expect_cell(s, 25, 8, "- Anna - ", fg=10, blink=True, what="blinking record name")
    expect_cell(s, 25, 17, "03,45 Minuti!", fg=14, blink=True, what="blinking record time")
    expect(g.info("#{cursor_x},#{cursor_y}") == "2,2", "cursor on the first grid cell", s)

    # Each move shows its arrow and colour at row 2, column 42. Raw bytes give the
    # rxvt and linux-console forms besides the ones tmux sends.
    moves = [("Right", "\u2192", 15), ("C-Right", "\u2192", 13), ("Down", "\u2193", 14),
             ("C-Down", "\u2193", 12), ("Left", "\u2190", 15), ("C-Left", "\u2190", 13),
             ("Up", "\u2191", 14), ("C-Up", "\u2191", 12), ("DC", "\u2190", 13),
             (b"\x1bOc", "\u2192", 13), (b"\x1b[1;5B", "\u2193", 12), (b"\x1bOA", "\u2191", 14),
             (b"\x1b[3~", "\u2190", 13), (b"\x1b[C", "\u2192", 15)]
    for key, arrow, colour in moves:
        if isinstance(key, bytes):
            g.raw(key)
        else:
            g.keys(key)
        g.wait_for("arrow %r in colour %d after %r" % (arrow, colour, key),
                   lambda s, a=arrow, c=colour: s.has(2, 42, a, fg=c), timeout=2)

    # F1 shows the top ten over the play screen, in the xterm, linux-console and rxvt
    # forms; any key closes it and the play screen is built again.
    for key in ("F1", b"\x1b[[A", b"\x1b[11~"):
        if isinstance(key, bytes):
            g.raw(key)
        else:
            g.keys(key)
        s = g.wait_for("the top ten after %r" % key, lambda s: s.has(3, 31, "Primi dieci posti:")
                       and s.has(5, 17, " 1\u00b0 Anna"))
        expect_cell(s, 5, 17, " 1\u00b0 Anna", fg=15, what="best record in the table")
        g.keys("x")
        g.wait_for("the play screen again", lambda s: s.has(2, 50, "T R A M A P A R O L E") and
                   s.has(25, 79, "\u255d"))

    # Enter selects the letter under the cursor and moves on; back on it the letter
    # echo shows it selected (light red); Space refuses a one-letter word and clears it.
    g.keys("Right", "Right")
    g.wait_for("the cursor moved", lambda s: g.info("#{cursor_x}") != "2")
    g.keys("Enter")
    time.sleep(0.2)
    g.keys("Left")
    g.wait_for("the selected letter echoed in light red", lambda s: s.cell(2, 77).fg == 12)
    g.keys("Space")
    g.wait_for("the selection cleared", lambda s: s.cell(2, 77).fg == 14, timeout=4)

    # Ctrl+S reaches the game: sound off, then on again.
    g.keys("C-s")
    g.wait_for("sound off", lambda s: s.has(5, 61, "Suono disattivato", fg=11))
    g.wait_for("message cleared", lambda s: s.has(5, 61, " " * 18), timeout=4)
    g.keys("C-s")
    g.wait_for("sound on", lambda s: s.has(5, 63, "Suono attivato", fg=14))
    g.wait_for("message cleared", lambda s: s.has(5, 61, " " * 18), timeout=4)

    # The pause: blinking light cyan.
    g.keys("p")
    s = g.wait_for("the pause", lambda s: s.has(5, 63, "  P A U S A  ", fg=11, blink=True))
    g.keys("x")
    g.wait_for("the pause over", lambda s: s.has(5, 63, " " * 13) or
               not s.has(5, 63, "  P A U S A  "))

    # Esc and "s" go back to the title screen.
    g.keys("Escape")
    g.wait_for("the menu question", lambda s: s.has(5, 61, "Vai al Men\u00fa?(S/N):", fg=15))
    g.keys("s")
    g.wait_for("the title screen again", lambda s: s.has(9, 30, "I S T R U Z I O N I:"))


WORDS = ["CASA", "MARE", "PORTA", "LIBRO", "STRADA", "CAMINO", "LAMPADA", "FONTANA",
         "GIORNALE", "QUADERNO", "PAESAGGIO", "TARTARUGA", "CIOCCOLATO", "MEZZANOTTE",
         "PORTAFOGLIO", "PASSEGGIATA", "GIOCATTOLAIO", "BIGLIETTERIA"]


def saved_game_one_word_left():
    """salva.dt with 17 words found and the last one on row 1 from column 2."""
    lines = ['"%s",%d' % (w, 0 if k == 17 else 1) for k, w in enumerate(WORDS)]
    grid = [["Z"] * 17 for _ in range(19)]
    marks = [[0] * 17 for _ in range(19)]
    for c, ch in enumerate(WORDS[17]):
        grid[0][1 + c] = ch
    for k, w in enumerate(WORDS[:17]):
        for c, ch in enumerate(w):
            grid[1 + k][c] = ch
            marks[1 + k][c] = 2
    for r in range(19):
        for c in range(17):
            lines.append('"%s",0,%d' % (grid[r][c], marks[r][c]))
    lines.append("17,9,17,1")  # 17 found, 9 minutes left, sound off
    lines += ['"%s"' % w for w in WORDS[:17]]
    return ("\r\n".join(lines) + "\r\n").encode()


def select_last_word(g):
    """From the first cell of the crafted saved game: Right onto the last word left
    (first grid row), one Enter per letter (each moves on), then Space."""
    g.keys("Right")
    g.wait_for("the cursor on the word", lambda s: s.has(2, 42, "\u2192", fg=15))
    for _ in range(12):
        g.keys("Enter")
    g.wait_for("the letters selected", lambda s: g.info("#{cursor_x}") == str(2 * 14))
    g.keys("Space")


def resume_saved_game(g, title=None):
    """Starts the game with the saved game of one word left and resumes it: "p" on
    the title screen (reached by `title`), Space on the settings screen."""
    g.put_file("salva.dt", saved_game_one_word_left())
    g.put_file("contr.dt", b"1\r\n")
    g.start()
    (title or to_title)(g)
    g.keys("p")
    g.wait_for("the settings screen", lambda s: s.has(17, 29, "<SPAZIO>"))
    g.keys("Space")


def scenario_whole_game(suite):
    """A resumed game finished with the last word: selection by Enter, confirmation by
    Space, the name typed with Backspace into the records, the farewell left behind."""
    g = suite.game("whole")
    resume_saved_game(g)
    g.wait_for("the play loop", lambda s: s.has(2, 50, "T R A M A P A R O L E") and
               s.has(5, 63, " " * 13) and g.info("#{cursor_flag}") == "1", timeout=10)
    s = g.screen()
    expect_cell(s, 3, 5, " ".join(WORDS[17]), what="the last word on the first grid row")
    expect_cell(s, 11, 44, "CASA", fg=8, what="a found word greyed")
    select_last_word(g)
    g.wait_for("the list completed", lambda s: s.has(5, 62, "Lista completata"), timeout=10)
    g.wait_for("the play-again question",
               lambda s: s.has(7, 42, "******* Giochi Ancora? (S/N) *******"), timeout=15)
    g.keys("n")
    g.wait_for("the name entry", lambda s: s.has(18, 30, "Inserisci il tuo nome:"))
    g.keys("A", "n", "n", "a", "x", "BSpace", "BSpace")
    g.wait_for("the name after two Backspaces", lambda s: s.has(20, 30, "Ann........", fg=15))
    g.keys("e", "Enter")
    s = g.wait_for("the new table", lambda s: s.has(5, 17, " 1\u00b0 Anne"))
    expect_cell(s, 3, 31, "Primi dieci posti:", fg=14, what="table heading")
    g.keys("x")
    st = g.wait_exit(timeout=15)
    expect(st == 0, "exit status %s after the farewell" % st)
    g.expect_restored()
    rec = g.file("tempo.max").split(b"\r\n")
    expect(rec[0].startswith(b'"Anne","'), "first record: %r" % rec[0])
    farewell = g.screen()
    expect(not farewell.blank(), "the farewell should stay in the terminal", farewell)


def scenario_title_exit(suite):
    """Esc on the title screen asks; "n" goes on, "s" leaves with the farewell, which
    stays in the terminal with its blinking title."""
    g = suite.game("farewell")
    g.start()
    to_title(g)
    g.keys("Escape")
    g.wait_for("the exit question", lambda s: s.has(9, 8, "Esci al DOS (S/N)?", fg=12))
    g.keys("n")
    g.wait_for("the question erased", lambda s: s.has(9, 8, " " * 18))
    g.keys("Escape")
    g.wait_for("the exit question again", lambda s: s.has(9, 8, "Esci al DOS (S/N)?"))
    g.keys("s")
    st = g.wait_exit()
    expect(st == 0, "exit status %s after the farewell" % st)
    g.expect_restored()
    s = g.screen()
    row = next((r for r in range(1, ROWS + 1) if "Grazie per aver giocato a" in s.row(r)), 0)
    expect(row > 0, "the farewell should stay in the terminal", s)
    expect_cell(s, row, 1, "Grazie per aver giocato a ", fg=7, blink=False, what="farewell")
    expect_cell(s, row, 27, "T R A M A P A R O L E !!!!", fg=14, blink=True,
                what="blinking title in the farewell")


def scenario_missing_word_file(suite):
    """A word file missing: the message, the key wait, a non-zero status."""
    g = suite.game("nofile")
    g.remove_file("parole.dt")
    g.start()
    to_search_type(g)
    g.keys("Enter")
    s = g.wait_for("the file error", lambda s: any("File not found" in s.row(r)
                                                   for r in range(1, ROWS + 1)))
    expect(any("Hit any key to return to system" in s.row(r) for r in range(1, ROWS + 1)),
           "no key prompt after the file error", s)
    time.sleep(0.3)
    expect(g.status() is None, "the game ended before a key was pressed", s)
    g.keys("x")
    expect_stopped(g, "after a file error", "File not found", "parole.dt")


def expect_stopped(g, what, *texts):
    """The game ends with a non-zero status, the terminal restored and the texts on
    standard error."""
    st = g.wait_exit()
    expect(st not in (None, 0), "exit status %s %s" % (st, what))
    g.expect_restored()
    err = g.stderr()
    expect(all(t in err for t in texts), "standard error should hold %s: %r" % (texts, err))


def scenario_fifo_in_place_of_a_file(suite):
    """A FIFO where colori.col should be: the access error at once, not a hang."""
    g = suite.game("fifo")
    g.remove_file("colori.col")
    os.mkfifo(os.path.join(g.folder, "colori.col"))
    g.start()
    s = g.wait_for("the access error", lambda s: any(
        "Path/File access error: colori.col" in s.row(r) for r in range(1, ROWS + 1)), timeout=3)
    g.keys("x")
    st = g.wait_exit()
    expect(st not in (None, 0), "exit status %s after a file error" % st, s)
    g.expect_restored()
    expect(stat.S_ISFIFO(os.lstat(os.path.join(g.folder, "colori.col")).st_mode),
           "the FIFO should stay in place")
    err = g.stderr()
    expect("Path/File access error: colori.col" in err, "standard error: %r" % err)


def scenario_message_in_the_locales_set(suite):
    """A word list byte that is not a letter: standard error shows its glyph in UTF-8."""
    g = suite.game("cp437")
    words = g.file("parole.dt")
    g.put_file("parole.dt", b'"\x9aBER"' + words[len(b'"CASA"'):])
    g.start()
    to_search_type(g)
    g.keys("Enter")
    g.wait_for("the word list error", lambda s: any(
        "Bad word list parole.dt" in s.row(r) for r in range(1, ROWS + 1)))
    g.keys("x")
    expect(g.wait_exit() not in (None, 0), "exit status after a file error")
    err = g.stderr()
    expect("\u00dcBER" in err and "\ufffd" not in err,
           "standard error should hold the U-umlaut in UTF-8: %r" % err)


def scenario_resize(suite):
    """A window too small asks to be enlarged; at 80x25 the screen comes back whole."""
    g = suite.game("resize")
    g.start()
    before = to_search_type(g)
    g.tmux("resize-window", "-t", "e2e", "-x", "70", "-y", "20")
    g.rows, g.cols = 20, 70
    s = g.wait_for("the enlarge message", lambda s: any(
        "Allarga la finestra" in s.row(r) for r in range(1, 21)))
    expect(any("80x25" in s.row(r) for r in range(1, 21)), "the message names 80x25", s)
    g.keys("Down")  # unseen, so ignored
    # A second small size, once shown, proves the game has read the key while small:
    # a signal and a key that wait together are taken in that order.
    g.tmux("resize-window", "-t", "e2e", "-x", "70", "-y", "21")
    g.rows = 21
    g.wait_for("the enlarge message at 70x21", lambda s: any(
        "(ora 70x21)" in s.row(r) for r in range(1, 22)))
    g.tmux("resize-window", "-t", "e2e", "-x", "80", "-y", "25")
    g.rows, g.cols = ROWS, COLS

    def same(s):
        return all(s.cell(r, c).ch == before.cell(r, c).ch and
                   s.cell(r, c).fg == before.cell(r, c).fg and
                   s.cell(r, c).bg == before.cell(r, c).bg
                   for r in range(1, ROWS + 1) for c in range(1, COLS + 1))

    def differences(s):
        return ["%d,%d %r/%r fg %d/%d bg %d/%d" % (r, c, before.cell(r, c).ch, s.cell(r, c).ch,
                                                  before.cell(r, c).fg, s.cell(r, c).fg,
                                                  before.cell(r, c).bg, s.cell(r, c).bg)
                for r in range(1, ROWS + 1) for c in range(1, COLS + 1)
                if (s.cell(r, c).ch, s.cell(r, c).fg, s.cell(r, c).bg) !=
                (before.cell(r, c).ch, before.cell(r, c).fg, before.cell(r, c).bg)]

    try:
        g.wait_for("the whole screen back at 80x25", same)
    except Failure as e:
        raise Failure("%s\ncells that differ: %s" % (e, differences(g.screen())[:12]))
    g.keys("Escape")
    expect(g.wait_exit() == 0, "exit status after Esc")


def scenario_small_window_exit(suite):
    """Ctrl+C while the window is too small: the 80-column screen is not written into the
    narrow terminal, which is left clean."""
    g = suite.game("smallexit")
    g.start()
    to_search_type(g)
    g.tmux("resize-window", "-t", "e2e", "-x", "60", "-y", "20")
    g.rows, g.cols = 20, 60
    g.wait_for("the enlarge message", lambda s: any(
        "Allarga la finestra" in s.row(r) for r in range(1, 21)))
    g.keys("C-c")
    st = g.wait_exit(timeout=2)
    expect(st == 128 + signal.SIGINT, "exit status %s after Ctrl+C" % st)
    g.expect_restored()
    s = g.screen()
    expect(s.blank(), "the terminal should be left clean", s)


def scenario_dumb_terminal(suite):
    """A terminal without cursor addressing, and one the terminfo database does not
    know, are refused at once, each with its own message."""
    for term, texts in (("dumb", ("TERM=dumb", "non sa posizionare il cursore")),
                        ("no-such-terminal", ("terminale sconosciuto (TERM=no-such-terminal)",))):
        g = suite.game("term-" + term)
        g.env = "TERM=" + term
        g.start()
        expect_stopped(g, "with TERM=" + term, *texts)


def scenario_ctrl_c(suite):
    """Ctrl+C leaves at once with the terminal restored."""
    g = suite.game("ctrlc")
    g.start()
    g.wait_for("the intro animation", animation_running)
    g.keys("C-c")
    st = g.wait_exit(timeout=2)
    expect(st == 128 + signal.SIGINT, "exit status %s after Ctrl+C" % st)
    g.expect_restored()


SCENARIOS = [
    scenario_intro_tune,
    scenario_intro_without_sound_device,
    scenario_search_type_and_esc,
    scenario_play_screen,
    scenario_whole_game,
    scenario_title_exit,
    scenario_missing_word_file,
    scenario_fifo_in_place_of_a_file,
    scenario_message_in_the_locales_set,
    scenario_resize,
    scenario_small_window_exit,
    scenario_dumb_terminal,
    scenario_ctrl_c,
]


class Suite:
    def __init__(self, binary, source):
        self.binary = os.path.abspath(binary)
        self.source = os.path.abspath(source)
        self.keep = bool(os.environ.get("TP_E2E_KEEP"))
        # Sanitizer builds run slower; allow them more time to reach a screen.
        self.slow = 3.0 if "asan" in self.binary else 1.0
        self.games = []

    def game(self, name, **kw):
        g = Game(self, name, **kw)
        self.games.append(g)
        return g


def stop_games(suite):
    """What each scenario leaves: its games, stopped."""
    for g in suite.games:
        g.stop()
    suite.games = []


def run_scenarios(suite, scenarios, wanted, errors=(), cleanup=stop_games):
    """Runs the scenarios named in wanted (all when empty), each followed by cleanup(suite);
    a Failure or one of errors fails a scenario. (passed, failed)."""
    passed = failed = 0
    for scenario in scenarios:
        name = scenario.__name__[len("scenario_"):]
        if wanted and name not in wanted:
            continue
        t = time.monotonic()
        try:
            scenario(suite)
            passed += 1
            print("PASS %s (%.1f s)" % (name, time.monotonic() - t))
        except (Failure,) + tuple(errors) as e:
            failed += 1
            print("FAIL %s: %s" % (name, e))
        finally:
            cleanup(suite)
        sys.stdout.flush()
    return passed, failed


def summary(passed, failed, began):
    """Prints how the scenarios went; the exit status: 1 on a failure, SKIP when none
    ran."""
    print("%d passed, %d failed in %.1f s" % (passed, failed, time.monotonic() - began))
    if failed:
        return 1
    return SKIP if passed == 0 else 0


def main(argv, scenarios=None, usage=None):
    """The end-to-end tests' main: the binary and the source folder, then the scenarios
    wanted (all of `scenarios`, by default this file's, when none is named)."""
    if len(argv) < 3:
        print(usage or __doc__)
        return 2
    if shutil.which("tmux") is None:
        print("SKIPPED: tmux is not installed; the end-to-end tests did not run")
        return SKIP
    suite = Suite(argv[1], argv[2])
    if not os.access(suite.binary, os.X_OK):
        print("no game binary at %s" % suite.binary)
        return 1
    began = time.monotonic()
    passed, failed = run_scenarios(suite, scenarios or SCENARIOS, set(argv[3:]))
    return summary(passed, failed, began)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
