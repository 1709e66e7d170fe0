#include "console/console.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "console/exit.h"
#include "console/text.h"

namespace tp {

namespace {

// Files larger than this are read only this far; a game file is a few kilobytes.
constexpr size_t kMaxFileBytes = 1 << 20;

uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

bool bad_name(const std::string& name) {
    return name.empty() || name == "." || name == ".." ||
           name.find_first_of(std::string("/\\\0", 3)) != std::string::npos;
}

}  // namespace

struct Console::OpenFile {
    std::string name;
    bool writing = false;
    ItemReader reader{""};
    std::string out;
};

Console::Console(Backend& backend, std::string folder)
    : backend_(backend), folder_(std::move(folder)) {
    randomize(0);
}

Console::~Console() = default;

void Console::locate(int row, int col) { screen_.locate(row, col); }

void Console::locate(int row, int col, bool show) {
    screen_.locate(row, col);
    screen_.set_cursor_visible(show);
}

void Console::show_cursor(bool show) { screen_.set_cursor_visible(show); }

void Console::color(int fg, int bg) {
    screen_.set_fg(fg);
    screen_.set_bg(bg);
}

void Console::color_fg(int fg) { screen_.set_fg(fg); }
void Console::color_bg(int bg) { screen_.set_bg(bg); }
void Console::print(const std::string& text) { screen_.write(text); }

void Console::print_line(const std::string& text) {
    screen_.write(text);
    screen_.newline();
}

void Console::tab(int col) { screen_.tab(col); }
void Console::skip(int n) { screen_.skip(n); }
void Console::cls() { screen_.clear(); }

void Console::present() { backend_.present(screen_); }

void Console::collect() {
    backend_.collect_keys(arrived_);
    if (arrived_.empty()) return;
    keys_.add(std::string(arrived_.begin(), arrived_.end()));
    arrived_.clear();
}

void Console::wait_for_keys(double until) {
    backend_.wait(until, arrived_);
    keys_.add(std::string(arrived_.begin(), arrived_.end()));
    arrived_.clear();
}

void Console::note_mouse(const QueuedKey& k) {
    if (k.is_mouse) mouse_ = k.mouse;
}

std::string Console::inkey() {
    collect();
    present();
    if (keys_.empty()) return "";
    QueuedKey k = keys_.pop();
    note_mouse(k);
    return k.code;
}

std::string Console::wait_key() {
    collect();
    while (keys_.empty()) {
        present();
        wait_for_keys(std::numeric_limits<double>::infinity());
    }
    QueuedKey whole;
    char c = keys_.pop_char(&whole);
    note_mouse(whole);
    return std::string(1, c);
}

bool Console::key_waiting() {
    collect();
    return !keys_.empty();
}

double Console::now() { return backend_.now(); }

bool Console::hidden() { return backend_.hidden(); }

bool Console::wait_until(double until) {
    collect();
    if (!keys_.empty()) return true;
    present();
    wait_for_keys(until);
    return !keys_.empty();
}

void Console::tone(int freq, double ticks) {
    sounds_.push_back({false, freq, ticks, "", backend_.now()});
    present();
    if (ticks > 0) backend_.sound(std::clamp(freq, 37, 32767), ticks_to_seconds(ticks));
}

void Console::play(const std::string& tune) {
    sounds_.push_back({true, 0, 0, tune, backend_.now()});
    present();
    for (const ToneStep& step : parse_tune(tune, music_)) {
        backend_.sound(step.freq, step.seconds);
    }
}

double Console::timer() {
    double t = std::fmod(backend_.wall_seconds(), 86400.0);
    return std::floor(t * 18.2) / 18.2;
}

std::string Console::time_of_day() {
    int t = static_cast<int>(std::floor(std::fmod(backend_.wall_seconds(), 86400.0)));
    t = std::clamp(t, 0, 86399);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t / 3600, (t / 60) % 60, t % 60);
    return buf;
}

void Console::randomize(double seed) {
    uint64_t bits;
    std::memcpy(&bits, &seed, sizeof bits);
    uint64_t x = bits;
    rng_[0] = splitmix(x);
    rng_[1] = splitmix(x);
}

// xoroshiro128+.
double Console::rnd() {
    uint64_t s0 = rng_[0], s1 = rng_[1];
    uint64_t result = s0 + s1;
    s1 ^= s0;
    rng_[0] = ((s0 << 24) | (s0 >> 40)) ^ s1 ^ (s1 << 16);
    rng_[1] = (s1 << 37) | (s1 >> 27);
    return static_cast<double>(result >> 11) * 0x1.0p-53;
}

std::string Console::path(const std::string& name) const { return folder_ + "/" + name; }

bool Console::file_exists(const std::string& name) const {
    struct stat st;
    return !bad_name(name) && ::stat(path(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void Console::open_input(const std::string& name) {
    file_.reset();
    if (bad_name(name)) file_error("Bad file name", name);
    int fd = ::open(path(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) file_error(errno == ENOENT ? "File not found" : "Path/File access error", name);
    std::string data;
    char buf[8192];
    while (data.size() < kMaxFileBytes) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            file_error("Path/File access error", name);
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    if (data.size() > kMaxFileBytes) data.resize(kMaxFileBytes);
    file_ = std::make_unique<OpenFile>();
    file_->name = name;
    file_->reader = ItemReader(std::move(data));
}

std::string Console::input_text() {
    std::string out;
    if (!file_ || file_->writing) file_error("Bad file mode", file_ ? file_->name : "");
    if (!file_->reader.read_text(out)) file_error("Input past end of file", file_->name);
    return out;
}

int16_t Console::input_int() {
    int16_t out = 0;
    if (!file_ || file_->writing) file_error("Bad file mode", file_ ? file_->name : "");
    if (!file_->reader.read_int(out)) file_error("Input past end of file", file_->name);
    return out;
}

void Console::open_output(const std::string& name) {
    file_.reset();
    if (bad_name(name)) file_error("Bad file name", name);
    file_ = std::make_unique<OpenFile>();
    file_->name = name;
    file_->writing = true;
}

void Console::write_record(std::initializer_list<Item> items) {
    write_record(std::vector<Item>(items));
}

void Console::write_record(const std::vector<Item>& items) {
    if (!file_ || !file_->writing) file_error("Bad file mode", file_ ? file_->name : "");
    file_->out += record_line(items);
}

// The new file is written beside the old one, synced, and renamed over it, so a
// crash or a full disk leaves either the old file or the new one, never a mix.
void Console::close_file() {
    if (!file_) return;
    std::unique_ptr<OpenFile> f = std::move(file_);
    if (!f->writing) return;
    std::string target = path(f->name);
    std::string tmp_path = folder_ + "/." + f->name + ".XXXXXX";
    std::vector<char> tmpl(tmp_path.begin(), tmp_path.end());
    tmpl.push_back('\0');
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) file_error(errno == ENOSPC ? "Disk full" : "Path/File access error", f->name);
    ::fchmod(fd, 0644);
    const char* p = f->out.data();
    size_t left_bytes = f->out.size();
    int err = 0;
    while (left_bytes > 0) {
        ssize_t n = ::write(fd, p, left_bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            break;
        }
        p += n;
        left_bytes -= static_cast<size_t>(n);
    }
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(tmpl.data(), target.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(tmpl.data());
        file_error(err == ENOSPC || err == EDQUOT ? "Disk full" : "Path/File access error",
                   f->name);
    }
    int dfd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

void Console::discard_unfinished_writes(const std::vector<std::string>& names) {
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir) return;
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(dir)) {
        std::string entry = e->d_name;
        for (const std::string& name : names) {
            // The twin of a write is "." + name + "." + six characters (mkstemp).
            if (entry.size() == name.size() + 8 && entry[0] == '.' &&
                entry.compare(1, name.size(), name) == 0 && entry[name.size() + 1] == '.') {
                stale.push_back(entry);
            }
        }
    }
    ::closedir(dir);
    for (const std::string& entry : stale) ::unlink(path(entry).c_str());
}

void Console::file_error(const std::string& message, const std::string& name) {
    fatal(name.empty() ? message : message + ": " + name);
}

// Like a run-time error: the message at the cursor, a key, then the program ends.
void Console::fatal(const std::string& message) {
    file_.reset();
    if (screen_.col() != 1) screen_.newline();
    print_line(message);
    print_line("Hit any key to return to system");
    std::string k = wait_key();
    if (k == std::string(1, '\0')) inkey();
    throw ProgramExit{1, message};
}

}  // namespace tp
