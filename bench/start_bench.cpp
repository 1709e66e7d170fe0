// From exec to the first text on the terminal: the game started again and again on a
// pseudo-terminal of 80x25, against echo(1) writing one line in the same way.
// Usage: start_bench [-n STARTS] GAME...   (in a folder that holds the game's files);
// more than one GAME compares builds, started in turn.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

double now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Milliseconds until four letters in a row came out; -1 when none within two seconds.
double first_text(const std::vector<const char*>& argv) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    int fd = -1;
    double t0 = now_ms();
    pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
    if (pid < 0) return -1;
    if (pid == 0) {
        execv(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    std::string got;
    double t = -1;
    while (t < 0 && now_ms() - t0 < 2000) {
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
                t = now_ms() - t0;
                break;
            }
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(fd);
    return t;
}

void report(const char* what, std::vector<double> v) {
    v.erase(std::remove(v.begin(), v.end(), -1.0), v.end());
    if (v.empty()) {
        std::printf("%s: no text within 2 s\n", what);
        return;
    }
    std::sort(v.begin(), v.end());
    auto at = [&](double q) {
        return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
    };
    std::printf("%s: first text after %.2f ms (median of %zu starts, p10 %.2f, p90 %.2f)\n", what,
                at(0.5), v.size(), at(0.1), at(0.9));
}

}  // namespace

int main(int argc, char** argv) {
    int starts = 60, first = 1;
    if (argc > 2 && std::string(argv[1]) == "-n") {
        starts = static_cast<int>(std::strtol(argv[2], nullptr, 10));
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: start_bench [-n STARTS] GAME...\n");
        return 2;
    }
    if (!std::getenv("TERM")) setenv("TERM", "xterm-256color", 1);
    std::vector<std::vector<const char*>> runs;
    for (int i = first; i < argc; ++i) runs.push_back({argv[i], nullptr});
    runs.push_back({"/bin/echo", "Hello world", nullptr});
    std::vector<std::vector<double>> times(runs.size());
    // In turn, so that the machine's load falls on all alike.
    for (int i = 0; i < starts; ++i) {
        for (size_t r = 0; r < runs.size(); ++r) times[r].push_back(first_text(runs[r]));
    }
    for (size_t r = 0; r < runs.size(); ++r) {
        report(r + 1 < runs.size() ? runs[r][0] : "echo", times[r]);
    }
    return 0;
}
