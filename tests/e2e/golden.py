"""Goldens as the C++ reads them (test_world/golden.h): 25 rows of cells, runs {a:text},
a legend, the cursor; and the mask beside a golden, NAME.mask, with the areas that another
world's clock and random numbers may show otherwise (time: not compared; letters: any
capital for any other). The test golden_agree checks that this reads every golden and mask
as the C++ does, and compares screens with them alike."""

import os

ROWS, COLS = 25, 80
PLAIN = (7, 0, False)


class GoldenError(Exception):
    pass


def parse_golden(text):
    """(cells, cursor): cells[r][c] = (character, fg, bg, blink), cursor (row, col, shown)."""
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if len(lines) < ROWS + 1:
        raise GoldenError("golden has fewer than 26 lines")
    legend = {}
    cursor = None
    for n, line in enumerate(lines[ROWS:], ROWS + 1):
        w = line[2:].split()
        if len(line) > 1 and line[1] == ":" and len(w) >= 4 and w[0] == "fg" and w[2] == "bg":
            legend[line[0]] = (int(w[1]), int(w[3]), len(w) > 4 and w[4] == "blink")
        elif line.startswith("cursor ") and len(line[7:].split()) == 2:
            pos, shown = line[7:].split()
            r, c = pos.split(",")
            cursor = (int(r), int(c), shown == "shown")
        elif line:
            raise GoldenError("line %d is neither legend nor cursor" % n)
    if cursor is None:
        raise GoldenError("golden has no cursor line")
    cells = []
    for n, line in enumerate(lines[:ROWS], 1):
        if not line.endswith("|"):
            raise GoldenError("row %d: row does not end in |" % n)
        body = line[:-1]
        row, ink, i, in_run = [], PLAIN, 0, False
        while i < len(body):
            ch = body[i]
            if ch == "{" and not in_run:
                if i + 2 >= len(body) or body[i + 2] != ":":
                    raise GoldenError("row %d: bad run start" % n)
                if body[i + 1] not in legend:
                    raise GoldenError("row %d: letter not in legend: %s" % (n, body[i + 1]))
                ink, in_run = legend[body[i + 1]], True
                i += 3
                continue
            if ch == "}" and in_run:
                ink, in_run = PLAIN, False
                i += 1
                continue
            if ch == "\\" and i + 1 < len(body):
                i += 1
                ch = body[i]
            row.append((ch,) + ink)
            i += 1
        if in_run:
            raise GoldenError("row %d: run not closed" % n)
        if len(row) != COLS:
            raise GoldenError("row %d: row has %d cells, not 80" % (n, len(row)))
        cells.append(row)
    return cells, cursor


def _span(word, most):
    parts = word.split("-")
    if len(parts) > 2 or not all(p.isdigit() for p in parts):
        return None
    a, b = int(parts[0]), int(parts[-1])
    return (a, b) if 1 <= a <= b <= most else None


def parse_mask(text):
    """{"time": [...], "letters": [...]}, each area (row0, row1, col0, col1) from 1."""
    mask = {"time": [], "letters": []}
    for n, line in enumerate(text.split("\n"), 1):
        if not line or line.startswith("#"):
            continue
        w = line.split()
        rows = _span(w[1], ROWS) if len(w) == 3 else None
        cols = _span(w[2], COLS) if len(w) == 3 else None
        if w[0] not in mask or rows is None or cols is None:
            raise GoldenError("mask line %d is not time|letters ROWS COLS" % n)
        mask[w[0]].append(rows + cols)
    return mask


def read(path):
    """The golden at path (NAME.txt) and its mask (NAME.mask beside it, or none)."""
    with open(path, encoding="utf-8") as f:
        golden = parse_golden(f.read())
    mask_path = os.path.splitext(path)[0] + ".mask"
    text = ""
    if os.path.exists(mask_path):
        with open(mask_path, encoding="utf-8") as f:
            text = f.read()
    return golden, parse_mask(text)


def _in(areas, r, c):
    return any(r0 <= r <= r1 and c0 <= c <= c1 for r0, r1, c0, c1 in areas)


def _capital(ch):
    return "A" <= ch <= "Z"


def diff(view, path):
    """Cells of the view (the page's: text, fg, bg, blink and cursor) that differ from the
    golden at path under its mask, as the C++ compares them (a blank's foreground is not
    seen): "row R col C: ..." lines, and "cursor: ..."."""
    (cells, cursor), mask = read(path)
    out = []
    for r in range(ROWS):
        for c in range(COLS):
            if _in(mask["time"], r + 1, c + 1):
                continue
            want = cells[r][c]
            got = (view["text"][r][c], view["fg"][r][c], view["bg"][r][c], view["blink"][r][c])
            if want[0] == " " or got[0] == " ":
                same = got[0] == want[0] and got[2] == want[2]
            else:
                same = got == want or (_in(mask["letters"], r + 1, c + 1) and _capital(got[0])
                                       and _capital(want[0]) and got[1:] == want[1:])
            if not same:
                out.append("row %d col %d: want %r, got %r" % (r + 1, c + 1, want, got))
    vc = view["cursor"]
    if cursor != (vc["row"], vc["col"], vc["visible"]):
        out.append("cursor: want %r, got %r" % (cursor, vc))
    return out


def view_of(cells, cursor):
    """A golden's cells as the page's view of them."""
    return {"text": ["".join(c[0] for c in row) for row in cells],
            "fg": [[c[1] for c in row] for row in cells],
            "bg": [[c[2] for c in row] for row in cells],
            "blink": [[c[3] for c in row] for row in cells],
            "cursor": {"row": cursor[0], "col": cursor[1], "visible": cursor[2]}}
