// From exec to the first text on the terminal: the game started again and again on a
// pseudo-terminal of 80x25, against other programs started the same way and the floor,
// C programs that write one line and exit (beside this one: start_floor, and
// start_floor_terminfo, which also loads the terminal and maths libraries and reads the
// terminal's entry, as a terminal game must).
// Usage: start_bench [-n STARTS] PROGRAM...   (in a folder that holds the game's files);
// each PROGRAM is a path, or a command line in quotes. All are started in turn, so that
// the machine's load falls on all alike; each is reported with its peak resident memory
// and its ratio to the others.
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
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

struct Start {
    double ms = -1;   // until four letters in a row came out; -1 when none within 2 s
    long rss_kb = 0;  // the peak resident memory of the process
};

Start first_text(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    int fd = -1;
    Start s;
    double t0 = now_ms();
    pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
    if (pid < 0) return s;
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    std::string got;
    while (s.ms < 0 && now_ms() - t0 < 2000) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
        int run = 0;
        for (char c : got) {
            run = std::isalpha(static_cast<unsigned char>(c)) ? run + 1 : 0;
            if (run == 4) {
                s.ms = now_ms() - t0;
                break;
            }
        }
    }
    kill(pid, SIGKILL);
    rusage ru{};
    wait4(pid, nullptr, 0, &ru);
    s.rss_kb = ru.ru_maxrss;
    close(fd);
    return s;
}

struct Program {
    std::string name;
    std::vector<std::string> args;
    std::vector<double> ms;
    std::vector<long> rss_kb;
};

template <typename T>
T median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? T() : v[v.size() / 2];
}

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// A floor, in this program's own folder.
std::string floor_path(const char* self, const char* name) {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string path = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(self);
    const size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" + name;
}

}  // namespace

int main(int argc, char** argv) {
    int starts = 60, first = 1;
    if (argc > 2 && std::string(argv[1]) == "-n") {
        starts = static_cast<int>(std::strtol(argv[2], nullptr, 10));
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: start_bench [-n STARTS] PROGRAM...\n");
        return 2;
    }
    if (!std::getenv("TERM")) setenv("TERM", "xterm-256color", 1);
    std::vector<Program> runs;
    for (int i = first; i < argc; ++i) runs.push_back({argv[i], words(argv[i]), {}, {}});
    runs.push_back({"floor (C, one line)", {floor_path(argv[0], "start_floor")}, {}, {}});
    runs.push_back({"terminfo floor (C, libtinfo and libm, the entry read)",
                    {floor_path(argv[0], "start_floor_terminfo")},
                    {},
                    {}});
    for (int i = 0; i < starts; ++i) {
        for (auto& r : runs) {
            Start s = first_text(r.args);
            if (s.ms >= 0) r.ms.push_back(s.ms);
            r.rss_kb.push_back(s.rss_kb);
        }
    }
    for (auto& r : runs) {
        if (r.ms.empty()) {
            std::printf("%s: no text within 2 s\n", r.name.c_str());
            continue;
        }
        std::printf(
            "%s: first text after %.2f ms (median of %zu starts, p10 %.2f, p90 %.2f),"
            " peak resident %ld kB\n",
            r.name.c_str(), median(r.ms), r.ms.size(), quantile(r.ms, 0.1), quantile(r.ms, 0.9),
            median(r.rss_kb));
    }
    for (size_t a = 0; a + 1 < runs.size(); ++a) {
        for (size_t b = a + 1; b < runs.size(); ++b) {
            if (runs[a].ms.empty() || runs[b].ms.empty()) continue;
            std::printf("  %s / %s: %.2fx\n", runs[a].name.c_str(), runs[b].name.c_str(),
                        median(runs[a].ms) / median(runs[b].ms));
        }
    }
    return 0;
}
