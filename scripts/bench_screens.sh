#!/bin/sh
# Runs the real binary in tmux at 80x25 and measures an idle screen: CPU share of one
# core, wake-ups per second (voluntary context switches), bytes per second written to
# the terminal, screen updates per second, and (for the play loop) the median delay
# from a key to the screen's answer.
#
#   scripts/bench_screens.sh [play|title|intro] [seconds] [binary]
#
# NAV_TITLE and NAV_PLAY override the keys that lead from the start to the title
# screen and on to the play loop: tmux key names, "+N" sleeps N seconds.
# Needs tmux and python3. Not a test: it prints figures for the notes.
stage="${1:-play}"
secs="${2:-20}"
bin="${3:-build/tramaparole}"
root=$(cd "$(dirname "$0")/.." && pwd)
case "$bin" in /*) ;; *) bin="$root/$bin" ;; esac
[ -x "$bin" ] || { echo "no binary $bin (make first)"; exit 1; }
NAV_TITLE="${NAV_TITLE:-+1.5 x +1.5}"
NAV_PLAY="${NAV_PLAY:-i +1.5 Enter +1.5 Space +7}"
export stage secs bin root NAV_TITLE NAV_PLAY
exec python3 - <<'EOF'
import os, random, re, shutil, statistics, subprocess, sys, tempfile, time, select

stage, secs, binary, root = os.environ["stage"], float(os.environ["secs"]), os.environ["bin"], os.environ["root"]
sock = "tpbench%d" % os.getpid()
folder = tempfile.mkdtemp(prefix="tpbench-")
for name in os.listdir(os.path.join(root, "data")):
    shutil.copy(os.path.join(root, "data", name), folder)

def tmux(*args):
    return subprocess.run(["tmux", "-L", sock, "-f", "/dev/null", *args],
                          capture_output=True, text=True).stdout

tmux("new-session", "-d", "-s", "b", "-x", "80", "-y", "25",
     "cd '%s' && exec '%s'" % (folder, binary))
tmux("set-option", "-g", "window-size", "manual")
tmux("resize-window", "-t", "b", "-x", "80", "-y", "25")
pid = int(tmux("display-message", "-p", "-t", "b", "#{pane_pid}").strip())

ctl = subprocess.Popen(["tmux", "-L", sock, "-f", "/dev/null", "-C", "attach", "-t", "b"],
                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
buf = b""
def lines(timeout):
    """Control-mode lines that arrive within timeout seconds: (arrival, line)."""
    global buf
    out, end = [], time.perf_counter() + timeout
    while True:
        left = end - time.perf_counter()
        if left <= 0:
            return out
        r, _, _ = select.select([ctl.stdout], [], [], left)
        if not r:
            return out
        chunk = os.read(ctl.stdout.fileno(), 65536)
        if not chunk:
            return out
        buf += chunk
        now = time.perf_counter()
        while b"\n" in buf:
            line, buf = buf.split(b"\n", 1)
            out.append((now, line))

def command(text):
    ctl.stdin.write(text.encode() + b"\n")

def payload_bytes(line):
    data = line.split(b" ", 2)[2] if line.count(b" ") >= 2 else b""
    return len(re.sub(rb"\\[0-7]{3}", b"x", data))

def navigate(keys):
    for item in keys.split():
        if item.startswith("+"):
            lines(float(item[1:]))
        else:
            command("send-keys -t b " + item)
            lines(0.05)

def screen():
    return tmux("capture-pane", "-p", "-t", "b")

def stop(code, message=""):
    if message:
        print(message)
    try:
        ctl.stdin.close()
    except Exception:
        pass
    tmux("kill-server")
    shutil.rmtree(folder, ignore_errors=True)
    sys.exit(code)

lines(0.5)
if stage in ("title", "play"):
    navigate(os.environ["NAV_TITLE"])
if stage == "play":
    navigate(os.environ["NAV_PLAY"])
    if "T R A M A P A R O L E" not in screen() or "Tempo:" not in screen():
        stop(1, "not in the play loop; the screen reads:\n" + screen())

def cpu_seconds():
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            return int(f.read().split()[0]) / 1e9
    except OSError:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

def switches():
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches"):
                return int(line.split()[1])
    return 0

lines(0.5)
cpu0, sw0, t0 = cpu_seconds(), switches(), time.perf_counter()
got = lines(secs)
cpu1, sw1, t1 = cpu_seconds(), switches(), time.perf_counter()
span = t1 - t0
outputs = [(t, l) for t, l in got if l.startswith(b"%output")]
written = sum(payload_bytes(l) for _, l in outputs)
updates, last = 0, -1.0
for t, _ in outputs:
    if t - last > 0.003:
        updates += 1
    last = t
print("%s screen, %.0f s idle:" % (stage, span))
print("  CPU             %.3f %% of one core" % (100 * (cpu1 - cpu0) / span))
print("  wake-ups        %.1f per second" % ((sw1 - sw0) / span))
print("  screen updates  %.1f per second" % (updates / span))
print("  terminal output %.0f bytes per second" % (written / span))

if stage == "play":
    delays = []
    keys = ["Right", "Left"]
    for i in range(40):
        lines(random.uniform(0.15, 0.3))
        sent = time.perf_counter()
        command("send-keys -t b " + keys[i % 2])
        answer = None
        for t, l in lines(0.2):
            if l.startswith(b"%output"):
                answer = t
                break
        if answer is not None:
            delays.append(1000 * (answer - sent))
    if delays:
        print("  key to screen   %.2f ms median (%d keys, max %.2f ms)"
              % (statistics.median(delays), len(delays), max(delays)))
stop(0)
EOF
