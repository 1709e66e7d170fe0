#include "console/console.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "console/exit.h"
#include "console/prompt.h"
#include "console/text.h"

namespace tp {

namespace {

// A file is read a part at a time, only as far as the game reads items: one part holds
// any of the game's own files whole. A single item longer than a megabyte is refused,
// so no file, however long, is held in memory.
constexpr size_t kFilePart = 64 << 10;
constexpr size_t kMaxItemBytes = 1 << 20;
// A file read_bytes reads at once, whole.
constexpr size_t kMaxFileBytes = 1 << 20;
// How often a game asks again for a lock that another game holds.
constexpr Micros kLockRetry = 10_ms;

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

// The temporary twin of a write: ".tramaparole-" + name + "-" + the game that makes
// it (its process and host, where the files say) + "-" + six characters of mkstemps +
// ".tmp". Only the game makes names of this shape.
const std::string kTwinPrefix = ".tramaparole-";
const std::string kTwinSuffix = ".tmp";
constexpr size_t kTwinRandom = 6;

std::string twin_template(const std::string& name, const std::string& maker) {
    return kTwinPrefix + name + "-" + (maker.empty() ? "" : maker + "-") +
           std::string(kTwinRandom, 'X') + kTwinSuffix;
}

bool maker_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' ||
           c == '@';
}

std::string dir_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether a write may replace `path`, and what the new copy takes (`like`: its mode,
// owner and group). Only the folder's own entry is replaced, never what a symbolic link
// leads to: a link in its place goes as a whole, its target never opened. A directory,
// FIFO or device there, or a file the player protected, is kept.
bool replaceable(Files& files, const std::string& path, Files::Info& like) {
    like = Files::Info{};
    like.mode = files.new_file_mode();
    std::string link;
    const int err = files.read_link(path, link);
    if (err == 0) return true;
    if (err != EINVAL) return false;
    Files::Info info;
    if (files.info(path, info) != 0) return true;  // nothing there yet
    if (!info.regular || !info.writable) return false;
    like = info;
    return true;
}

}  // namespace

std::optional<std::string> twin_maker(const std::string& entry, const std::string& name) {
    const size_t head = kTwinPrefix.size() + name.size() + 1;
    const size_t tail = kTwinRandom + kTwinSuffix.size();
    if (entry.size() < head + tail || entry.compare(0, kTwinPrefix.size(), kTwinPrefix) != 0 ||
        entry.compare(kTwinPrefix.size(), name.size(), name) != 0 || entry[head - 1] != '-' ||
        entry.compare(entry.size() - kTwinSuffix.size(), kTwinSuffix.size(), kTwinSuffix) != 0) {
        return std::nullopt;
    }
    for (size_t i = entry.size() - tail; i < entry.size() - kTwinSuffix.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return std::nullopt;
    }
    std::string maker = entry.substr(head, entry.size() - tail - head);
    if (maker.empty()) return maker;  // a game that did not say
    if (maker.size() < 2 || maker.back() != '-') return std::nullopt;
    maker.pop_back();
    if (!std::all_of(maker.begin(), maker.end(), maker_char)) return std::nullopt;
    return maker;
}

bool is_twin(const std::string& entry, const std::string& name) {
    return twin_maker(entry, name).has_value();
}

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

Console::~Console() { unlock_file(); }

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

// Keys that come while the game reads keys are all kept.
void Console::collect() {
    backend_.collect_keys(arrived_);
    if (arrived_.empty()) return;
    keys_.add(std::string(arrived_.begin(), arrived_.end()));
    arrived_.clear();
}

// Keys that came while a tone or a tune held the game: at most 15 wait, as on the PC.
void Console::collect_after_sound() {
    backend_.collect_keys(arrived_);
    if (arrived_.empty()) return;
    keys_.add_while_busy(std::string(arrived_.begin(), arrived_.end()));
    arrived_.clear();
}

void Console::wait_for_keys(Micros until) {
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

std::string Console::wait_whole_key(std::string_view answers) {
    for (;;) {
        collect();
        while (keys_.empty()) {
            present();
            wait_for_keys(Micros::never());
        }
        QueuedKey k = keys_.pop();
        note_mouse(k);
        if (answers.empty()) return k.code;
        if (k.code.size() != 1) continue;  // an extended key answers nothing
        std::string typed = lcase(k.code);
        if (answers.find(typed[0]) != std::string_view::npos) return typed;
    }
}

bool Console::key_waiting() {
    collect();
    return !keys_.empty();
}

Micros Console::now() { return backend_.now(); }

bool Console::hidden() { return backend_.hidden(); }

void Console::prompt(const Prompt& p) {
    if (p == prompt_) return;
    prompt_ = p;
    backend_.prompt(prompt_);
}

void Console::say(const std::string& sentence) {
    if (!sentence.empty()) backend_.announce(sentence);
}

bool Console::wait_until(Micros until) {
    collect();
    if (!keys_.empty()) return true;
    present();
    wait_for_keys(until);
    return !keys_.empty();
}

void Console::tone(int freq, Micros length) {
    if (backend_.keeps_sounds()) sounds_.push_back({false, freq, length, "", backend_.now()});
    collect();
    present();
    if (length <= Micros()) return;
    backend_.sound(std::clamp(freq, 37, 32767), length);
    collect_after_sound();
}

void Console::play(const std::string& tune) {
    if (backend_.keeps_sounds()) sounds_.push_back({true, 0, Micros(), tune, backend_.now()});
    collect();
    present();
    for (const ToneStep& step : parse_tune(tune, music_)) {
        backend_.sound(step.freq, step.length);
    }
    collect_after_sound();
}

namespace {

constexpr Micros kDay = 86400_s;

// The time of day, within one day.
Micros of_day(Micros wall) { return wall < Micros() ? Micros() : wall % kDay; }

}  // namespace

double Console::timer() {
    double t = static_cast<double>(of_day(backend_.wall_clock()).count()) / 1e6;
    return std::floor(t * kTicksPerSecond) / kTicksPerSecond;
}

Micros Console::day_time() { return of_day(backend_.wall_clock()); }

std::string Console::time_of_day() {
    int t = static_cast<int>(of_day(backend_.wall_clock()) / 1_s);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t / 3600, (t / 60) % 60, t % 60);
    return buf;
}

void Console::randomize(double seed) {
    uint64_t bits = 0;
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

bool Console::file_exists(const std::string& name) {
    if (bad_name(name)) return false;
    Files::Info info;
    const int err = backend_.files().info(path(name), info);
    if (err == ENOENT) return false;
    if (err || !info.regular) file_error("Path/File access error", name);
    return true;
}

void Console::open_input(const std::string& name) {
    file_.reset();
    if (bad_name(name)) file_error("Bad file name", name);
    std::string data;
    const std::string where = path(name);
    const int err = backend_.files().read_part(where, 0, kFilePart, data);
    if (err == ENOENT) file_error("File not found", name);
    if (err) file_error("Path/File access error", name);
    file_ = std::make_unique<OpenFile>();
    file_->name = name;
    ItemReader::Source rest;
    if (data.size() == kFilePart) {
        rest = [&files = backend_.files(), where, offset = data.size()](std::string& more) mutable {
            std::string part;
            const int e = files.read_part(where, offset, kFilePart, part);
            offset += part.size();
            more += part;
            return e;
        };
    }
    file_->reader = ItemReader(std::move(data), std::move(rest), kMaxItemBytes);
}

void Console::read_failed() {
    const int err = file_->reader.error();
    if (err == EFBIG) file_error("File too long", file_->name);
    if (err) file_error("Path/File access error", file_->name);
    file_error("Input past end of file", file_->name);
}

int Console::read_bytes(const std::string& name, std::string& data) {
    data.clear();
    if (bad_name(name)) return EINVAL;
    Files::Info info;
    if (const int err = backend_.files().info(path(name), info); err) return err;
    if (!info.regular) return EINVAL;
    return backend_.files().read(path(name), kMaxFileBytes, data);
}

std::string Console::input_text() {
    std::string out;
    if (!file_ || file_->writing) file_error("Bad file mode", file_ ? file_->name : "");
    if (!file_->reader.read_text(out)) read_failed();
    return out;
}

int16_t Console::input_int() {
    int16_t out = 0;
    if (!file_ || file_->writing) file_error("Bad file mode", file_ ? file_->name : "");
    if (!file_->reader.read_int(out)) read_failed();
    return out;
}

void Console::open_output(const std::string& name) {
    file_.reset();
    if (bad_name(name)) file_error("Bad file name", name);
    // Only a regular file the player may write is replaced; a write-protected one, or
    // a directory, FIFO or device in its place, stops.
    if (Files::Info like; !replaceable(backend_.files(), path(name), like)) {
        file_error("Path/File access error", name);
    }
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

// The new file is written beside the old one (made anew, never through a link),
// synced, and renamed over it, so a crash or a full disk leaves either the old file or
// the new one, never a mix. It keeps the old file's mode, owner and group; a symbolic
// link in its place is replaced by the file, and what it led to is left as it was.
void Console::close_file() {
    if (!file_) return;
    std::unique_ptr<OpenFile> f = std::move(file_);
    if (!f->writing) return;
    Files& files = backend_.files();
    const std::string target = path(f->name);
    Files::Info like;
    if (!replaceable(files, target, like)) file_error("Path/File access error", f->name);
    const std::string dir = dir_of(target);
    std::string twin = dir + "/" + twin_template(base_of(target), files.maker());
    int handle = -1;
    int err = files.create(twin, kTwinSuffix.size(), like, handle);
    if (err) file_error(err == ENOSPC ? "Disk full" : "Path/File access error", f->name);
    err = files.write(handle, f->out);
    if (!err) err = files.sync(handle);
    if (const int closed = files.close(handle); closed && !err) err = closed;
    if (!err) err = files.rename(twin, target);
    if (err) {
        files.remove(twin);
        file_error(err == ENOSPC || err == EDQUOT ? "Disk full" : "Path/File access error",
                   f->name);
    }
    files.sync_folder(dir);
}

bool Console::lock_file(const std::string& name, const LockWait& wait) {
    unlock_file();
    if (bad_name(name)) file_error("Bad file name", name);
    Files& files = backend_.files();
    int handle = -1;
    int err = files.lock(path(name), handle);
    if (err == EWOULDBLOCK) present();
    // Another game's turn is one read and one write; the screen lives on. Keys typed
    // meanwhile are the wait's: once the player is told, Esc gives up; the rest are
    // dropped.
    const Micros start = backend_.now();
    bool told = false;
    while (err == EWOULDBLOCK) {
        if (!told && wait.say && backend_.now() - start >= wait.after) {
            told = true;
            wait.say();
            present();
        }
        const Micros until = backend_.now() + kLockRetry;
        while (backend_.now() < until) wait_for_keys(until);
        bool esc = false;
        while (wait.say && !keys_.empty()) esc = keys_.pop().code == "\x1b" || esc;
        if ((esc && told) || (wait.give_up > 0_us && backend_.now() - start >= wait.give_up)) {
            if (told) wait.clear();
            return false;
        }
        err = files.lock(path(name), handle);
    }
    if (told) wait.clear();
    // Where the machine has no lock to give, the game writes as a lone game would.
    if (err == 0) {
        locked_ = true;
        lock_ = handle;
    }
    return true;
}

void Console::unlock_file() {
    if (!locked_) return;
    locked_ = false;
    backend_.files().unlock(lock_);
}

void Console::discard_unfinished_writes(const std::vector<std::string>& names) {
    Files& files = backend_.files();
    const std::vector<std::string> in_folder = files.entries(folder_);
    for (const std::string& name : names) {
        std::vector<std::string> left;
        for (const std::string& entry : in_folder) {
            const std::optional<std::string> maker = twin_maker(entry, name);
            if (maker && (maker->empty() || !files.running(*maker))) left.push_back(entry);
        }
        if (left.empty()) continue;
        // Under the lock, never waiting for it: a game that holds it may be writing
        // this very twin. Outside the lock, a twin of a game still running is its
        // write under way (a save takes no lock).
        int handle = -1;
        const int err = files.lock(path(name), handle);
        if (err == EWOULDBLOCK) continue;
        for (const std::string& entry : left) files.remove(path(entry));
        if (err == 0) files.unlock(handle);
    }
}

void Console::file_error(const std::string& message, const std::string& name) {
    fatal(name.empty() ? message : message + ": " + name);
}

// Like a run-time error: the message at the cursor, a key, then the program ends.
void Console::fatal(const std::string& message) {
    file_.reset();
    unlock_file();
    if (screen_.col() != 1) screen_.newline();
    print_line(message);
    print_line("Hit any key to return to system");
    say(message + ". Premi un tasto per uscire.");
    prompt(any_key_prompt());
    wait_whole_key();
    throw ProgramExit{1, message};
}

void at(Console& con, int row, int col, const std::string& text) {
    con.locate(row, col);
    con.print(text);
}

void at(Console& con, int row, int col, int fg, const std::string& text) {
    con.color_fg(fg);
    at(con, row, col, text);
}

}  // namespace tp
