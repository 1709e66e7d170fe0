#!/bin/sh
# Runs the real binary in tmux at 80x25 and measures the intro, the title screen and
# the play loop while they animate on their own. For each screen: CPU share of one
# core, wake-ups (voluntary context switches), bytes written and system calls (strace
# -c over a window of its own), each per visible change, a visible change being one
# burst of terminal output. For play also the delay from a key to the screen's
# answer (median, 95th percentile, how many took longer than a frame). Then: the time
# from start to the first text (through tmux, and on a bare pty against a C floor with
# build/start_bench), when the sound library reads its configuration
# against the first frame, and on a terminal that takes 2,000 bytes a second (a pty
# whose reader throttles) the time from "i" on the intro to the whole title screen.
#
#   scripts/bench_screens.sh [all|play|title|intro|start|slow] [seconds] [binary]
#
# NAV_TITLE and NAV_PLAY override the keys that lead from the start to the title
# screen and on to the play loop: tmux key names, "+N" sleeps N seconds. SLOW_RATES
# lists the slow terminal's speeds (bytes a second, default 2000).
# Needs tmux, python3 and strace. Not a test: it prints figures for the notes.
stage="${1:-all}"
secs="${2:-10}"
bin="${3:-build/tramaparole}"
root=$(cd "$(dirname "$0")/.." && pwd)
case "$bin" in /*) ;; *) bin="$root/$bin" ;; esac
[ -x "$bin" ] || { echo "no binary $bin (make first)"; exit 1; }
NAV_TITLE="${NAV_TITLE:-+1.5 x +1.5}"
NAV_PLAY="${NAV_PLAY:-i +1.5 Enter +1.5 Space +7}"
export stage secs bin root NAV_TITLE NAV_PLAY
exec python3 - <<'EOF'
import os, random, re, shutil, signal, statistics, subprocess, sys, tempfile, time, select

stage, secs, binary, root = os.environ["stage"], float(os.environ["secs"]), os.environ["bin"], os.environ["root"]
FRAME_MS = 1000 / 60
sockets = []
folders = []

RELAY = r'''
import os, pty, select, sys, time, fcntl, termios, struct, tty
rate = float(sys.argv[1])
pid, fd = pty.fork()
if pid == 0:
    os.execv(sys.argv[2], sys.argv[2:])
tty.setraw(0)
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
tokens, last = 0.0, time.monotonic()
while True:
    r, _, _ = select.select([0, fd], [], [], 0.01)
    now = time.monotonic()
    tokens = min(tokens + (now - last) * rate, rate / 50)
    last = now
    if 0 in r:
        os.write(fd, os.read(0, 1024))
    if fd in r and tokens >= 1:
        try:
            data = os.read(fd, int(tokens))
        except OSError:
            break
        if not data:
            break
        tokens -= len(data)
        os.write(1, data)
'''


class Run:
    """The game in a private tmux server, watched through a control-mode client."""

    def __init__(self, command=None):
        self.sock = "tpbench%d-%d" % (os.getpid(), len(sockets))
        sockets.append(self.sock)
        self.folder = tempfile.mkdtemp(prefix="tpbench-")
        folders.append(self.folder)
        for name in os.listdir(os.path.join(root, "data")):
            shutil.copy(os.path.join(root, "data", name), self.folder)
        self.tmux("new-session", "-d", "-s", "b", "-x", "80", "-y", "25", "sleep 600")
        self.tmux("set-option", "-g", "window-size", "manual")
        self.tmux("resize-window", "-t", "b", "-x", "80", "-y", "25")
        self.ctl = subprocess.Popen(["tmux", "-L", self.sock, "-f", "/dev/null", "-C", "attach", "-t", "b"],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        self.buf = b""
        self.lines(0.3)
        self.got = []
        # Started by the server itself, through the control client: the time to the
        # first text holds no tmux client's start-up.
        self.started = time.perf_counter()
        self.command("respawn-pane -k -t b -c '%s' \"exec %s\"" % (self.folder, command or "'%s'" % binary))
        self.got = self.lines(0.3)
        self.pid = int(self.tmux("display-message", "-p", "-t", "b", "#{pane_pid}").strip())

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.sock, "-f", "/dev/null", *args],
                              capture_output=True, text=True).stdout

    def lines(self, timeout):
        """Control-mode lines that arrive within timeout seconds: (arrival, line)."""
        out, end = [], time.perf_counter() + timeout
        while True:
            left = end - time.perf_counter()
            if left <= 0:
                return out
            r, _, _ = select.select([self.ctl.stdout], [], [], left)
            if not r:
                return out
            chunk = os.read(self.ctl.stdout.fileno(), 65536)
            if not chunk:
                return out
            self.buf += chunk
            now = time.perf_counter()
            while b"\n" in self.buf:
                line, self.buf = self.buf.split(b"\n", 1)
                out.append((now, line))

    def command(self, text):
        self.ctl.stdin.write(text.encode() + b"\n")

    def navigate(self, keys):
        for item in keys.split():
            if item.startswith("+"):
                self.lines(float(item[1:]))
            else:
                self.command("send-keys -t b " + item)
                self.lines(0.05)

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "b")

    def stop(self):
        try:
            self.ctl.stdin.close()
            self.ctl.wait(timeout=2)
        except Exception:
            pass
        self.tmux("kill-server")
        remove_socket(self.sock)


def remove_socket(sock):
    path = os.path.join(os.environ.get("TMUX_TMPDIR", "/tmp"), "tmux-%d" % os.getuid(), sock)
    if os.path.exists(path):
        os.unlink(path)


def payload_bytes(line):
    data = line.split(b" ", 2)[2] if line.count(b" ") >= 2 else b""
    return len(re.sub(rb"\\[0-7]{3}", b"x", data))


def bursts(got):
    """Visible changes: bursts of output with more than 3 ms between them."""
    outputs = [(t, l) for t, l in got if l.startswith(b"%output")]
    n, last = 0, -1.0
    for t, _ in outputs:
        if t - last > 0.003:
            n += 1
        last = t
    return n, sum(payload_bytes(l) for _, l in outputs)


def cpu_seconds(pid):
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0]) / 1e9


def switches(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches"):
                return int(line.split()[1])
    return 0


def syscalls(run, seconds):
    """System calls of the game and visible changes over a window under strace -c."""
    log = os.path.join(run.folder, "strace.txt")
    tracer = subprocess.Popen(["strace", "-c", "-f", "-o", log, "-p", str(run.pid)],
                              stderr=subprocess.DEVNULL)
    run.lines(0.5)
    got = run.lines(seconds)
    tracer.send_signal(signal.SIGINT)
    tracer.wait(timeout=10)
    changes, _ = bursts(got)
    total, per_call = 0, {}
    with open(log) as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 5 and fields[-1] not in ("total", "syscall") and fields[0][0].isdigit():
                calls = int(fields[3])
                total += calls
                per_call[fields[-1]] = calls
            elif fields and fields[-1] == "total":
                total = int(fields[2]) if len(fields) == 4 else int(fields[3])
    return total, changes, per_call


def measure(name):
    run = Run()
    run.lines(0.5)
    if name in ("title", "play"):
        run.navigate(os.environ["NAV_TITLE"])
    if name == "play":
        run.navigate(os.environ["NAV_PLAY"])
        if "Tempo:" not in run.screen():
            print("not in the play loop; the screen reads:\n" + run.screen())
            run.stop()
            return
    run.lines(0.5)
    cpu0, sw0, t0 = cpu_seconds(run.pid), switches(run.pid), time.perf_counter()
    got = run.lines(secs)
    cpu1, sw1, t1 = cpu_seconds(run.pid), switches(run.pid), time.perf_counter()
    span = t1 - t0
    changes, written = bursts(got)
    total, traced, per_call = syscalls(run, min(secs, 6))
    per = lambda x, n: x / n if n else float("nan")
    print("%s, %.0f s on its own:" % (name, span))
    print("  CPU                  %.3f %% of one core" % (100 * (cpu1 - cpu0) / span))
    print("  visible changes      %.1f per second" % (changes / span))
    print("  wake-ups             %.2f per visible change (%.1f per second)"
          % (per(sw1 - sw0, changes), (sw1 - sw0) / span))
    print("  bytes                %.1f per visible change (%.0f per second)"
          % (per(written, changes), written / span))
    top = ", ".join("%s %d" % kv for kv in sorted(per_call.items(), key=lambda kv: -kv[1])[:5])
    print("  system calls         %.2f per visible change (%s)" % (per(total, traced), top))
    if name == "play":
        delays = []
        keys = ["Right", "Left"]
        for i in range(60):
            run.lines(random.uniform(0.15, 0.3))
            sent = time.perf_counter()
            run.command("send-keys -t b " + keys[i % 2])
            for t, l in run.lines(0.2):
                if l.startswith(b"%output"):
                    delays.append(1000 * (t - sent))
                    break
        if delays:
            delays.sort()
            p95 = delays[min(len(delays) - 1, int(round(0.95 * (len(delays) - 1))))]
            over = sum(1 for d in delays if d > FRAME_MS)
            print("  key to screen        %.2f ms median, %.2f ms p95, %d of %d over a frame"
                  % (statistics.median(delays), p95, over, len(delays)))
    run.stop()


def first_text():
    times = []
    for _ in range(7):
        run = Run()
        for t, l in run.got:
            if l.startswith(b"%output") and re.search(rb"[A-Za-z]{4}", l.split(b" ", 2)[-1]):
                times.append(1000 * (t - run.started))
                break
        run.stop()
    if times:
        print("start: first text after %.2f ms (median of %d starts, %.2f to %.2f)"
              % (statistics.median(times), len(times), min(times), max(times)))
    # The same without tmux: a pseudo-terminal of its own, against a C program that prints.
    bench = os.path.join(os.path.dirname(binary), "start_bench")
    if os.access(bench, os.X_OK):
        folder = tempfile.mkdtemp(prefix="tpbench-")
        folders.append(folder)
        for name in os.listdir(os.path.join(root, "data")):
            shutil.copy(os.path.join(root, "data", name), folder)
        out = subprocess.run([bench, "-n", "60", binary], cwd=folder, capture_output=True, text=True)
        for line in out.stdout.splitlines():
            print("start, on a bare pty: " + line)
    # When the sound library reads its configuration, against the first frame.
    run = Run()
    log = os.path.join(run.folder, "start.txt")
    run.stop()
    run = Run("strace -f -ttt -s 256 -o '%s' -e trace=execve,openat,write '%s'" % (log, binary))
    run.lines(3)
    run.stop()
    first = frame = alsa0 = alsa1 = None
    for line in open(log):
        m = re.match(r"\d+ +([\d.]+) (\w+)\((.*)", line)
        if not m:
            continue
        t, call, rest = float(m.group(1)), m.group(2), m.group(3)
        first = first if first is not None else t
        if call == "write" and frame is None and re.search(r"[A-Za-z]{4}", rest):
            frame = t
        if call == "openat" and ("alsa" in rest or "/dev/snd" in rest):
            alsa0 = alsa0 if alsa0 is not None else t
            alsa1 = t
    if frame is not None and alsa0 is not None:
        print("start, under strace: first text written %.1f ms after exec; sound configuration"
              " read from %.1f to %.1f ms (%.1f ms, after the first text: %s)"
              % (1000 * (frame - first), 1000 * (alsa0 - first), 1000 * (alsa1 - first),
                 1000 * (alsa1 - alsa0), "yes" if alsa0 > frame else "no"))
    elif frame is not None:
        print("start, under strace: first text written %.1f ms after exec; no sound configuration"
              " read within 3 s"
              % (1000 * (frame - first)))


def slow(rate=2000):
    relay = os.path.join(tempfile.mkdtemp(prefix="tpbench-"), "relay.py")
    folders.append(os.path.dirname(relay))
    with open(relay, "w") as f:
        f.write(RELAY)
    run = Run("python3 '%s' %d '%s'" % (relay, rate, binary))
    run.lines(4)
    sent = time.perf_counter()
    run.command("send-keys -t b i")
    shown = None
    while time.perf_counter() - sent < 150:
        run.lines(0.05)
        rows = run.screen().split("\n")
        if (len(rows) > 23 and "I S T R U Z I O N I:" in rows[8] and "=P. Salvata" in rows[14]
                and rows[22].startswith("\u255a") and rows[0].startswith("\u2554")):
            shown = time.perf_counter() - sent
            break
    run.stop()
    if shown is None:
        print("slow terminal (%d bytes/s): the title screen did not appear within 150 s" % rate)
    else:
        print("slow terminal (%d bytes/s): \"i\" on the intro to the whole title screen in %.2f s"
              % (rate, shown))


try:
    for name in ("intro", "title", "play"):
        if stage in ("all", name):
            measure(name)
    if stage in ("all", "start"):
        first_text()
    if stage in ("all", "slow"):
        for rate in os.environ.get("SLOW_RATES", "2000").split():
            slow(int(rate))
finally:
    for sock in sockets:
        subprocess.run(["tmux", "-L", sock, "-f", "/dev/null", "kill-server"], capture_output=True)
        remove_socket(sock)
    for folder in folders:
        shutil.rmtree(folder, ignore_errors=True)
EOF
