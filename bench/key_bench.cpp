// From a key's bytes written to a pseudo-terminal of 80x25 to the first bytes of the
// frame that answers it, for the game and any other program, side by side: all are
// started at once, each brought to where a key shows (its SETUP keys, a second apart),
// then the probe keys go to each in turn, so that the machine's load falls on all alike.
// Usage: key_bench [-n KEYS] 'COMMAND@SETUP@KEY|KEY...'...   (in a folder that holds the
// game's files; KEYS 200). The probe keys are sent in turn, round and round (say, right
// and left: the cursor moves and comes back); \r, \e, \b, \t and \xHH stand for bytes.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

namespace {

double now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        if (c == 'r') {
            out += '\r';
        } else if (c == 'e') {
            out += '\x1b';
        } else if (c == 'b') {
            out += '\b';
        } else if (c == 't') {
            out += '\t';
        } else if (c == 'x' && i + 2 < s.size()) {
            out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) out.push_back(part);
    if (!s.empty() && s.back() == sep) out.emplace_back();
    return out;
}

struct Program {
    std::string name;
    std::vector<std::string> argv;
    std::string setup;
    std::vector<std::string> keys;
    pid_t pid = -1;
    int fd = -1;
    std::vector<double> ms;
};

// Reads what is there until nothing has come for `quiet` ms (or `most` ms have passed).
void drain(const Program& p, double quiet, double most = 3000) {
    const double end = now_ms() + most;
    char buf[65536];
    while (now_ms() < end) {
        pollfd fds{p.fd, POLLIN, 0};
        if (poll(&fds, 1, static_cast<int>(quiet)) <= 0) return;
        if (read(p.fd, buf, sizeof buf) <= 0) return;
    }
}

void start(Program& p) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    p.pid = forkpty(&p.fd, nullptr, nullptr, &ws);
    if (p.pid == 0) {
        std::vector<char*> argv;
        for (auto& a : p.argv) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
}

// One key: the time from its write to the first byte that follows, in ms; -1 for none
// within a second.
double probe(const Program& p, const std::string& key) {
    const double t0 = now_ms();
    if (write(p.fd, key.data(), key.size()) != static_cast<ssize_t>(key.size())) return -1;
    pollfd fds{p.fd, POLLIN, 0};
    if (poll(&fds, 1, 1000) <= 0) return -1;
    const double t = now_ms() - t0;
    drain(p, 20);
    return t;
}

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    int keys = 200, first = 1;
    if (argc > 2 && std::string(argv[1]) == "-n") {
        keys = static_cast<int>(std::strtol(argv[2], nullptr, 10));
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: key_bench [-n KEYS] 'COMMAND@SETUP@KEY|KEY...'...\n");
        return 2;
    }
    if (!std::getenv("TERM")) setenv("TERM", "xterm-256color", 1);
    std::vector<Program> programs;
    for (int i = first; i < argc; ++i) {
        const std::vector<std::string> parts = split(argv[i], '@');
        if (parts.size() != 3) {
            std::fprintf(stderr, "key_bench: %s: not COMMAND@SETUP@KEYS\n", argv[i]);
            return 2;
        }
        Program p;
        p.name = parts[0];
        std::istringstream words(parts[0]);
        for (std::string w; words >> w;) p.argv.push_back(w);
        p.setup = unescape(parts[1]);
        for (const std::string& k : split(parts[2], '|')) p.keys.push_back(unescape(k));
        programs.push_back(p);
    }
    for (auto& p : programs) start(p);
    for (auto& p : programs) drain(p, 300);
    // The setup keys, a second apart, each program's in turn.
    size_t most = 0;
    for (const auto& p : programs) most = std::max(most, p.setup.size());
    for (size_t k = 0; k < most; ++k) {
        for (auto& p : programs) {
            if (k < p.setup.size() && write(p.fd, &p.setup[k], 1) != 1) p.setup.clear();
        }
        for (auto& p : programs) drain(p, 1000 / static_cast<double>(programs.size()), 1000);
    }
    // Whatever the setup started (a countdown) comes to an end.
    for (auto& p : programs) drain(p, 300, 8000);
    for (int i = 0; i < keys; ++i) {
        for (auto& p : programs) {
            const double t = probe(p, p.keys[static_cast<size_t>(i) % p.keys.size()]);
            if (t >= 0) p.ms.push_back(t);
        }
    }
    for (auto& p : programs) {
        kill(p.pid, SIGKILL);
        waitpid(p.pid, nullptr, 0);
        close(p.fd);
        std::printf(
            "%s: a key to its frame %.3f ms median, %.3f ms p95 (%zu of %d keys answered)\n",
            p.name.c_str(), quantile(p.ms, 0.5), quantile(p.ms, 0.95), p.ms.size(), keys);
    }
    return 0;
}
