#!/usr/bin/env python3
"""The package's texts kept in one place each: the description is debian/control's (cpack
reads it there), and the metainfo's English paragraphs are its beginning; the lintian
overrides are docs/lintian-overrides (installed by the build), at the head of the source
package's list, and name every word list kept in ISO 8859-1 (codice_grid --tables).

Usage: package_texts_test.py SOURCE_DIR CODICE_GRID"""

import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def control_description(source):
    with open(os.path.join(source, "debian", "control"), encoding="utf-8") as f:
        lines = f.read().split("\n")
    at = next(i for i, line in enumerate(lines) if line.startswith("Description: "))
    body = []
    for line in lines[at + 1:]:
        if not line.startswith(" "):
            break
        body.append("" if line == " ." else line[1:])
    return " ".join(" ".join(body).split())


def metainfo_paragraphs(source):
    root = ET.parse(os.path.join(source, "docs", "invalid.tramaparole.tramaparole.metainfo.xml")).getroot()
    return [" ".join("".join(p.itertext()).split())
            for p in root.find("description").findall("p") if LANG not in p.attrib]


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    source, grid = argv[1], argv[2]
    faults = []
    description = control_description(source)
    english = " ".join(metainfo_paragraphs(source))
    if not english or not description.startswith(english):
        faults.append("the metainfo's description %r is not the start of debian/control's %r"
                      % (english, description))
    with open(os.path.join(source, "docs", "lintian-overrides"), encoding="utf-8") as f:
        game = f.read()
    with open(os.path.join(source, "debian", "tramaparole.lintian-overrides"),
              encoding="utf-8") as f:
        debian = f.read()
    if not debian.startswith(game):
        faults.append("debian/tramaparole.lintian-overrides does not start with "
                      "docs/lintian-overrides")
    tables = json.loads(subprocess.run([grid, "--tables"], check=True, capture_output=True,
                                       text=True).stdout)
    latin1 = sorted(t["file"] for t in tables["types"] if t["reader"] == "latin1")
    overridden = sorted(re.findall(
        r"^tramaparole: national-encoding \[usr/share/games/tramaparole/(\S+)\]$", game, re.M))
    if overridden != latin1:
        faults.append("national-encoding is overridden for %s; the lists in ISO 8859-1 are %s"
                      % (overridden, latin1))
    for f in faults:
        print("FAIL " + f)
    if not faults:
        print("the package's texts agree")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
