/*
 * Gives tests a made-up machine to run the program on: files kept in a map, a clock that wait and
 * sound push forward without real waiting, and keys that come due at scripted times. A test fills
 * the script and the files through TestWorld, then runs the program's code, which pulls both back
 * out through the backend. The script and the window changes are kept sorted by time, and arrive
 * hands over whatever the clock has reached. Faults and lock holders are queued beforehand by file
 * name and used up as the program meets them. A world on disk swaps the map for a real scratch
 * folder.
 */
#include "test_world/test_world.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "state/game_files.h"
#include "state/search_types.h"
#include "terminal/real_backend.h"

namespace tp {

namespace fs = std::filesystem;

namespace {

std::string base_name(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The bytes of a file on the disk; false when it cannot be read.
bool slurp(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    bytes = ss.str();
    return true;
}

}  // namespace

void MemoryFiles::fail(const std::string& name, FileStep step, int error) {
    failures_.push_back({name, step, error});
}

// Takes the first queued fault that fits the step and the name, or a name that is_twin pairs with
// it, and removes it. So one call of fail makes one operation fail; queue two to fail twice. 0
// means carry on.
int MemoryFiles::failure(const std::string& path, FileStep step) {
    const std::string base = base_name(path);
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
        if (it->step == step && (it->name == base || is_twin(base, it->name))) {
            const int error = it->error;
            failures_.erase(it);
            return error;
        }
    }
    return 0;
}

void MemoryFiles::put(const std::string& path, const std::string& bytes) {
    files_[path] = {bytes, 0644};
}

// The pointer looks into the map: a later write to the file shows through it, and removing or
// renaming the file ends it.
const std::string* MemoryFiles::find(const std::string& path) const {
    auto it = files_.find(path);
    return it == files_.end() ? nullptr : &it->second.first;
}

void MemoryFiles::hold_lock(const std::string& name, int tries,
                            std::function<void()> before_release) {
    holders_.push_back({name, tries, std::move(before_release)});
}

bool MemoryFiles::locked(const std::string& name) const {
    return std::any_of(locks_.begin(), locks_.end(),
                       [&](const auto& l) { return base_name(l.second) == name; });
}

// A scripted holder refuses a set number of tries. With tries 2, the first call leaves 1, the
// second reaches 0 and drops the holder but is still refused, and the third can get the lock.
int MemoryFiles::lock(const std::string& path, int& handle) {
    if (const int error = failure(path, FileStep::lock)) return error;
    const std::string base = base_name(path);
    for (auto it = holders_.begin(); it != holders_.end(); ++it) {
        if (it->name != base) continue;
        if (--it->tries <= 0) {
            // Moved out and the holder erased before the call, because the callback may itself
            // change holders_, which would spoil the iterator.
            std::function<void()> last = std::move(it->before_release);
            holders_.erase(it);
            if (last) last();
        }
        return EWOULDBLOCK;
    }
    if (locked(base)) return EWOULDBLOCK;
    // Locks and open files draw from one counter, so a handle of one kind is never taken for the
    // other.
    handle = next_handle_++;
    locks_[handle] = path;
    return 0;
}

void MemoryFiles::unlock(int handle) { locks_.erase(handle); }

const std::string* MemoryFiles::opened(int handle) const {
    auto it = open_.find(handle);
    return it == open_.end() ? nullptr : &it->second;
}

int MemoryFiles::info(const std::string& path, Info& info) {
    auto it = files_.find(path);
    if (it == files_.end()) return ENOENT;
    info.regular = true;
    info.mode = it->second.second;
    info.writable = (info.mode & 0222) != 0;
    return 0;
}

// EINVAL is what readlink gives for a path that is not a symbolic link: there are none in memory.
int MemoryFiles::read_link(const std::string& /*path*/, std::string& /*link*/) { return EINVAL; }

int MemoryFiles::read(const std::string& path, std::size_t max, std::string& data) {
    auto it = files_.find(path);
    if (it == files_.end()) return ENOENT;
    // Looked up after the existence check, so a fault queued for a missing file stays queued until
    // the file is there.
    if (const int error = failure(path, FileStep::read)) return error;
    if (it->second.first.size() > max) return EFBIG;
    data = it->second.first;
    return 0;
}

int MemoryFiles::read_part(const std::string& path, std::size_t offset, std::size_t max,
                           std::string& data) {
    auto it = files_.find(path);
    if (it == files_.end()) return ENOENT;
    if (const int error = failure(path, FileStep::read)) return error;
    const std::string& bytes = it->second.first;
    data.clear();
    // An offset at or past the end gives empty data and success, as at the end of a real file. Of
    // 10 bytes, offset 8 and max 5 give the last 2.
    if (offset < bytes.size()) data.assign(bytes, offset, max);
    return 0;
}

// Fills the run of X before the last `suffix` characters with a counter in base 36 and hands the
// name back in path. With suffix 4 and the counter at 37, bXXXXXX.tmp becomes b000011.tmp. Names
// already taken are skipped.
int MemoryFiles::create(std::string& path, std::size_t suffix, const Info& like, int& handle) {
    // The fault is matched against the template, before the X's are filled; write, sync and close
    // match the finished name.
    if (const int error = failure(path, FileStep::create)) return error;
    const size_t end = path.size() - suffix;
    size_t start = end;
    while (start > 0 && path[start - 1] == 'X') --start;
    std::string made;
    do {
        made = path;
        long n = made_++;
        for (size_t i = end; i > start; --i, n /= 36) {
            made[i - 1] = "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
        }
    } while (files_.contains(made));
    path = made;
    files_[path] = {"", like.mode};
    handle = next_handle_++;
    open_[handle] = path;
    return 0;
}

// Appends. The handle knows its file by name, and rename does not update it, so writing comes
// before renaming.
int MemoryFiles::write(int handle, const std::string& bytes) {
    const std::string* path = opened(handle);
    if (!path) return EBADF;
    if (const int error = failure(*path, FileStep::write)) return error;
    files_[*path].first += bytes;
    return 0;
}

int MemoryFiles::sync(int handle) {
    const std::string* path = opened(handle);
    if (!path) return EBADF;
    return failure(*path, FileStep::sync);
}

int MemoryFiles::close(int handle) {
    const std::string* path = opened(handle);
    if (!path) return EBADF;
    // Asked before the erase, since path points into open_. The handle is gone even when close
    // reports an error.
    const int error = failure(*path, FileStep::close);
    open_.erase(handle);
    return error;
}

int MemoryFiles::rename(const std::string& from, const std::string& to) {
    auto it = files_.find(from);
    if (it == files_.end()) return ENOENT;
    // A rename fault is queued under the target's name, not the source's.
    if (const int error = failure(to, FileStep::rename)) return error;
    // Taken out before the target is set, so renaming a file to itself keeps it. An existing
    // target is replaced, mode included.
    auto file = std::move(it->second);
    files_.erase(it);
    files_[to] = std::move(file);
    return 0;
}

void MemoryFiles::remove(const std::string& path) { files_.erase(path); }

std::vector<std::string> MemoryFiles::entries(const std::string& dir) {
    std::vector<std::string> names;
    const std::string head = dir + "/";
    for (const auto& [path, file] : files_) {
        if (path.compare(0, head.size(), head) == 0 &&
            path.find('/', head.size()) == std::string::npos) {
            names.push_back(path.substr(head.size()));
        }
    }
    return names;
}

FakeBackend::FakeBackend(Micros start_wall) : start_wall_(start_wall) {}

FakeBackend::~FakeBackend() = default;

Files& FakeBackend::files() { return disk_ ? *disk_ : static_cast<Files&>(memory_); }

void FakeBackend::use_disk() { disk_ = std::make_unique<DiskFiles>(); }

// Wraps at midnight: a start at 23:59:50 and 20 seconds on the clock read 00:00:10.
Micros FakeBackend::wall_clock() { return (start_wall_ + clock_) % 86400_s; }

void FakeBackend::add_keys(Micros at, const std::string& codes) {
    // upper_bound places the entry after those of the same time, so keys for one instant arrive in
    // the order they were added.
    auto it = std::upper_bound(script_.begin(), script_.end(), at,
                               [](Micros t, const auto& entry) { return t < entry.first; });
    script_.insert(it, {at, codes});
    last_key_time_ = std::max(last_key_time_, at);
}

void FakeBackend::set_hidden(Micros at, bool hidden) {
    auto it = std::upper_bound(window_.begin(), window_.end(), at,
                               [](Micros t, const auto& entry) { return t < entry.first; });
    window_.insert(it, {at, hidden});
    last_key_time_ = std::max(last_key_time_, at);
}

void FakeBackend::arrive(std::deque<char>& queue) {
    for (;;) {
        bool key = !script_.empty() && script_.front().first <= clock_;
        bool change = !window_.empty() && window_.front().first <= clock_;
        // On a tie the window change goes first: a key due at the moment of hiding is lost, one
        // due at the moment of showing is kept.
        if (change && (!key || window_.front().first <= script_.front().first)) {
            hidden_ = window_.front().second;
            window_.pop_front();
        } else if (key) {
            // Keys due while hidden are dropped, not saved for later.
            if (!hidden_) {
                for (char c : script_.front().second) queue.push_back(c);
            }
            script_.pop_front();
        } else {
            return;
        }
    }
}

void FakeBackend::collect_keys(std::deque<char>& queue) {
    if (clock_ == last_poll_clock_) {
        // A loop that keeps polling while the clock stands still would hang the test; past a
        // million repeats it throws instead.
        if (++polls_without_time_ > 1000000) throw BusyLoop();
    } else {
        polls_without_time_ = 0;
        last_poll_clock_ = clock_;
    }
    arrive(queue);
}

bool FakeBackend::hidden() {
    // Only changes due before the next key to collect: that key came while it was shown.
    while (!window_.empty() && window_.front().first <= clock_ &&
           (script_.empty() || window_.front().first < script_.front().first)) {
        hidden_ = window_.front().second;
        window_.pop_front();
    }
    return hidden_;
}

// Jumps the clock to the earliest of `until`, the next key and the next window change. At 1 s,
// waiting until 5 s with a key at 3 s, it stops at 3 s with the key queued. Keys already due
// return at once, with no time passing.
void FakeBackend::wait(Micros until, std::deque<char>& queue) {
    arrive(queue);
    if (!queue.empty()) return;
    // A change of the window's size ends the wait like a key.
    Micros next = script_.empty() ? Micros::never() : script_.front().first;
    if (!window_.empty()) next = std::min(next, window_.front().first);
    Micros target = std::min(until, next);
    if (target == Micros::never()) throw ScriptEnded();
    // With the script used up, short waits still pass so that the program can finish, but one
    // reaching beyond idle_limit after the last entry ends the run.
    if (script_.empty() && window_.empty() &&
        target > std::max(last_key_time_, Micros()) + idle_limit) {
        throw ScriptEnded();
    }
    if (target > clock_) clock_ = target;
    arrive(queue);
}

void FakeBackend::sound(int freq, Micros length) {
    steps_.push_back({freq, length});
    // Sound takes scripted time too; keys that come due meanwhile are queued at the next
    // collect_keys or wait.
    if (length > Micros()) clock_ += length;
}

std::string click(int row, int col, bool right, bool twice) {
    MouseEvent e;
    e.row = row;
    e.col = col;
    e.right = right;
    e.twice = twice;
    return mouse_code(e);
}

std::string drag(int row, int col, const std::vector<std::pair<int, int>>& path) {
    MouseEvent e;
    e.row = row;
    e.col = col;
    e.path = path;
    return mouse_code(e);
}

std::string TestWorld::make_dir() {
    std::string tmpl = (fs::temp_directory_path() / "tramaparole-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable buffer ending in a null.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    return buf.data();
}

// The folder of a world in memory is a name only.
TestWorld::TestWorld() : dir_("game"), con(backend, dir_) {}

TestWorld::TestWorld(OnDisk /*disk*/) : dir_(make_dir()), con(backend, dir_), on_disk_(true) {
    backend.use_disk();
}

TestWorld::~TestWorld() {
    std::error_code ec;
    // Only a folder made here is deleted: in memory dir_ is a plain relative name that could match
    // a real folder. The error code keeps remove_all from throwing inside the destructor.
    if (on_disk_) fs::remove_all(dir_, ec);
}

const std::string& TestWorld::dir() const {
    if (!on_disk_) throw std::logic_error("this test world keeps its files in memory");
    return dir_;
}

TestWorld& TestWorld::keys(const std::string& codes, Micros delay) {
    // The delay counts from the later of the last scripted key and now. Last key at 5 s, now 2 s,
    // delay 1 s: due at 6 s; with now at 8 s, due at 9 s.
    Micros at = std::max(last_key_, backend.now()) + delay;
    backend.add_keys(at, codes);
    last_key_ = at;
    return *this;
}

TestWorld& TestWorld::type(const std::string& text, Micros delay) {
    // One entry per character, each a delay after the one before. A code of several characters,
    // such as a click, has to go through keys to stay whole.
    for (char c : text) keys(std::string(1, c), delay);
    return *this;
}

void TestWorld::put_file(const std::string& name, const std::string& bytes) {
    if (!on_disk_) return memory().put(con.path(name), bytes);
    std::ofstream out(fs::path(dir_) / name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A missing file and an empty one both read as ""; has_file tells them apart.
std::string TestWorld::file(const std::string& name) const {
    std::string bytes;
    if (!on_disk_) {
        const std::string* kept = backend.memory().find(con.path(name));
        return kept ? *kept : "";
    }
    return slurp(fs::path(dir_) / name, bytes) ? bytes : "";
}

bool TestWorld::has_file(const std::string& name) const {
    if (!on_disk_) return backend.memory().find(con.path(name)) != nullptr;
    return fs::exists(fs::path(dir_) / name);
}

std::vector<std::string> TestWorld::names() {
    std::vector<std::string> names = backend.files().entries(dir_);
    // Sorted because a folder on disk lists its entries in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<const char*> delivered_files() {
    std::vector<const char*> names;
    for (const GameFile& f : game_files()) {
        if (f.delivered) names.push_back(f.name);
    }
    return names;
}

void TestWorld::put_data_file(const std::string& name) {
    // Read from data/ once for all the worlds of a run.
    static std::map<std::string, std::string> delivered;
    auto it = delivered.find(name);
    if (it == delivered.end()) {
        std::string bytes;
        if (!slurp(fs::path(TP_SOURCE_DIR) / "data" / name, bytes)) {
            throw std::runtime_error("no delivered file " + name);
        }
        it = delivered.emplace(name, std::move(bytes)).first;
    }
    // The world gets its own copy, so changes to the file never reach the cached bytes.
    put_file(name, it->second);
}

// Columns count from 1, so text(5, 49, 5) reads columns 49 to 53. A negative n reads to the end of
// the row, and a column off the screen gives "".
std::string TestWorld::text(int row, int col, int n) const {
    std::string line = con.screen().row_text(row);
    if (col < 1 || col > kCols) return "";
    std::string rest = line.substr(static_cast<size_t>(col - 1));
    return n < 0 ? rest : rest.substr(0, static_cast<size_t>(n));
}

}  // namespace tp
