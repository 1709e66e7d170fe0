#!/usr/bin/env python3
"""asyncify_list.py on one small module in the text forms binaryen prints: types named by
signature (older releases) and numbered, in rec groups, with the table named in each
indirect call (newer ones). Each must give the same list; a text whose indirect calls
match no function of the table, or name a type the section lacks, stops the build.

Usage: asyncify_list_test.py   (exit status 0 when it passed)
"""

import os
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "asyncify_list.py")

# main calls tp::run directly; tp::run calls through the table a function of (i32) -> i32,
# which tp::step is, and tp::step waits: all three are listed only when the indirect
# call's type is read right. tp::draw, in the table too, waits for nothing, and neither
# does tp::idle, which calls through the table a function of its type (tp::draw).
NAMED = """(module
 (type $i32_=>_i32 (func (param i32) (result i32)))
 (type $none_=>_none (func))
 (import "env" "web_sleep" (func $web_sleep (param i32)))
 (elem (i32.const 1) $tp::step\\28int\\29 $tp::draw\\28\\29)
 (func $main (param $0 i32) (param $1 i32) (result i32)
  (call $tp::run\\28\\29)
 )
 (func $tp::run\\28\\29
  (drop
   (call_indirect (type $i32_=>_i32)
    (i32.const 0)
    (i32.const 1)
   )
  )
 )
 (func $tp::step\\28int\\29 (param $0 i32) (result i32)
  (call $web_sleep (local.get $0))
  (local.get $0)
 )
 (func $tp::draw\\28\\29
  (nop)
 )
 (func $tp::idle\\28\\29
  (call_indirect (type $none_=>_none)
   (i32.const 2)
  )
 )
)
"""

NUMBERED = """(module
 (rec
  (type $0 (func))
  (type $1 (func (param i32)))
 )
 (type $2 (func (param i32) (result i32)))
 (type $3 (func (param i32 i32) (result i32)))
 (import "env" "web_sleep" (func $web_sleep (type $1) (param i32)))
 (table $0 3 3 funcref)
 (elem $0 (i32.const 1) $tp::step\\28int\\29 $tp::draw\\28\\29)
 (func $main (type $3) (param $0 i32) (param $1 i32) (result i32)
  (call $tp::run\\28\\29)
 )
 (func $tp::run\\28\\29 (type $0)
  (drop
   (call_indirect $0 (type $2)
    (i32.const 0)
    (i32.const 1)
   )
  )
 )
 (func $tp::step\\28int\\29 (type $2) (param $0 i32) (result i32)
  (call $web_sleep (local.get $0))
  (local.get $0)
 )
 (func $tp::draw\\28\\29 (type $0)
  (nop)
 )
 (func $tp::idle\\28\\29 (type $0)
  (call_indirect $0 (type $0)
   (i32.const 2)
  )
 )
)
"""

WANT = "main\ntp::run*\ntp::step*\n"


def run(text):
    with tempfile.TemporaryDirectory() as tmp:
        wat, out = os.path.join(tmp, "game.wat"), os.path.join(tmp, "list.txt")
        with open(wat, "w") as f:
            f.write(text)
        r = subprocess.run([sys.executable, SCRIPT, wat, out, "web_sleep"],
                           capture_output=True, text=True)
        listed = open(out).read() if os.path.exists(out) else None
        return r.returncode, listed, r.stderr


def main():
    failed = []
    cases = [
        ("types named by signature", NAMED, 0, WANT, ""),
        ("numbered types, rec groups, a named table", NUMBERED, 0, WANT, ""),
        # Both indirect calls of (i32 i32) -> i32, which no function of the table is: they
        # would reach nothing, which means the text was misread.
        ("indirect calls matching no function of the table",
         NUMBERED.replace("(call_indirect $0 (type $2)", "(call_indirect $0 (type $3)")
         .replace("(call_indirect $0 (type $0)", "(call_indirect $0 (type $3)"),
         1, None, "none that of a function in the table"),
        ("an indirect call of a type the section lacks",
         NUMBERED.replace("(call_indirect $0 (type $2)", "(call_indirect $0 (type $7)"),
         1, None, "which the type section lacks"),
    ]
    for what, text, status, listed, message in cases:
        got = run(text)
        if got[0] != status or got[1] != listed or message not in got[2]:
            failed.append("%s: want status %d, list %r, a message with %r; got %r"
                          % (what, status, listed, message, got))
    for f in failed:
        print("FAIL " + f)
    print("%d passed, %d failed" % (len(cases) - len(failed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
