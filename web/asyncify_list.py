#!/usr/bin/env python3
"""The game's functions that a wait may unwind, for Asyncify's list (web/CMakeLists.txt).

Reads the text form (wasm-dis) of the game linked with nothing made to unwind and writes,
one a line, the game's own functions (tp::..., main) from which a call may reach one of
the imports given (the waits, and the invoke_ calls out and back through which exceptions
pass). An indirect call may reach any function of the table with its signature, which is
all that the wasm allows it. Each name is written as a pattern that ends before its first
"(", "," or ".", an anonymous namespace as "*": overloads of a name may match too, which
is only more work for Asyncify, never a wait missed.

Usage: asyncify_list.py GAME.wat OUT IMPORT...   (an IMPORT may end in "*")
"""

import fnmatch
import re
import sys


def signature(rest):
    """(params, results) of a function's or a type's text: parameters named or not."""
    params = [t for group in re.findall(r"\(param((?: [^\s()]+)+)\)", rest)
              for t in group.split() if not t.startswith("$")]
    results = [t for group in re.findall(r"\(result((?: [^\s()]+)+)\)", rest) for t in group.split()]
    return "_".join(params) or "none", "_".join(results) or "none"


def old_type_name(name):
    """The signature in an older binaryen's name of a type, "i32_i32_=>_none"."""
    m = re.fullmatch(r"(\S*)_=>_(\S+)", name)
    return (m.group(1), m.group(2)) if m else None


def read(path):
    """Each function's direct callees, its indirect calls' signatures, its own signature;
    the imported functions and the table. The types are those of the type section, in
    whichever form binaryen prints them (named by signature, "$i32_=>_i32", or numbered,
    "$9", perhaps in rec groups); an indirect call's type that the section lacks stops."""
    calls, indirect, sig = {}, {}, {}
    imports, table, types = set(), [], {}
    current = None

    def type_of(name):
        found = types.get(name) or old_type_name(name)
        if found is None:
            sys.exit("%s: indirect call of type $%s, which the type section lacks" % (path, name))
        return found

    with open(path, encoding="utf-8") as f:
        for line in f:
            if current is None:
                m = re.match(r"\s*\(type \$(\S+) \((?:sub (?:final )?(?:\$\S+ )?\()?func\b(.*)$", line)
                if m:
                    types[m.group(1)] = signature(m.group(2))
                    continue
            m = re.match(r' \(import "[^"]*" "[^"]*" \(func \$(\S+)', line)
            if m:
                imports.add(m.group(1))
                continue
            m = re.match(r" \(func \$(\S+)(.*)$", line)
            if m:
                current = m.group(1)
                declared = re.match(r" \(type \$([^\s)]+)\)", m.group(2))
                sig[current] = type_of(declared.group(1)) if declared else signature(m.group(2))
                calls[current], indirect[current] = set(), set()
                continue
            if line.startswith(" (elem"):
                table += re.findall(r"\$([^\s)]+)", line)
                continue
            if current:
                calls[current].update(re.findall(r"\(call \$([^\s)]+)", line))
                for name in re.findall(r"\(call_indirect (?:\$\S+ )?\(type \$([^\s)]+)\)", line):
                    indirect[current].add(type_of(name))
    # Every indirect call may reach some function of the table, or none was read right.
    wanted = set().union(*indirect.values()) if indirect else set()
    if wanted and not wanted & {sig[f] for f in table if f in sig}:
        sys.exit("%s: %d signatures of indirect calls, none that of a function in the table: "
                 "a binaryen text this script does not read" % (path, len(wanted)))
    return calls, indirect, sig, imports, table


def unwinding(calls, indirect, sig, imports, table, waits):
    by_sig = {}
    for f in table:
        if f in sig:
            by_sig.setdefault(sig[f], set()).add(f)
    can = {i for i in imports if any(fnmatch.fnmatchcase(i, w) for w in waits)}
    changed = True
    while changed:
        changed = False
        for f in calls:
            if f in can:
                continue
            targets = set(calls[f])
            for s in indirect[f]:
                targets |= by_sig.get(s, set())
            if targets & can:
                can.add(f)
                changed = True
    return {f for f in can if f in calls}


def pattern(name):
    name = re.sub(r"\\([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)), name)
    name = name.replace("(anonymous namespace)", "\x01")
    cuts = [i for i in (name.find("("), name.find(","), name.find(".")) if i >= 0]
    if cuts:
        name = name[:min(cuts)] + "*"
    return name.replace("\x01", "*")


def covered(p, q):
    """Whether every name that pattern p matches, pattern q matches too (q ends in "*")."""
    return p != q and q.endswith("*") and re.fullmatch(
        ".*".join(re.escape(part) for part in q.split("*")), p) is not None


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    found = unwinding(*read(argv[1]), argv[3:])
    names = {pattern(f) for f in found}
    own = sorted(n for n in names if n == "main" or n.startswith("tp::") or " tp::" in n)
    # A pattern that another covers matches nothing of its own (Asyncify would say so).
    own = [n for n in own if not any(covered(n, m) for m in own)]
    if "main" not in own:
        sys.exit("%s: main() reaches no wait: not the game's wasm?" % argv[1])
    with open(argv[2], "w", encoding="utf-8") as out:
        out.write("".join(n + "\n" for n in own))


if __name__ == "__main__":
    main(sys.argv)
