/*
 * Runs a game against scripted input and a fake clock. Keys and window changes wait in two lists
 * sorted by time, and polling or waiting hands over whatever is due. A wait jumps the clock
 * straight to its deadline or to the next event, so no real time passes. Exceptions end a game
 * that waits beyond its script or polls without letting time move. TestWorld adds a temporary game
 * folder and helpers that schedule keys and read back files and screen text.
 */
#include "console/test_world.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tp {

namespace fs = std::filesystem;

FakeBackend::FakeBackend(Micros start_wall) : start_wall_(start_wall) {}

// Wraps at midnight: a start at 10 h plus 15 h of fake time gives 1 h.
Micros FakeBackend::wall_clock() { return (start_wall_ + clock_) % 86400_s; }

void FakeBackend::add_keys(Micros at, const std::string& codes) {
    // upper_bound places the entry after those with the same time, so keys added for one moment
    // arrive in the order they were added.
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

// Merges both lists in time order, because whether a key counts depends on the window's state when
// it arrived. On a tie the window change goes first, so a key at the very moment of hiding is
// lost.
void FakeBackend::arrive(std::deque<char>& queue) {
    for (;;) {
        bool key = !script_.empty() && script_.front().first <= clock_;
        bool change = !window_.empty() && window_.front().first <= clock_;
        if (change && (!key || window_.front().first <= script_.front().first)) {
            hidden_ = window_.front().second;
            window_.pop_front();
        } else if (key) {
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
    // The first poll at a new time resets the count, and only repeats at that same time add to it.
    if (clock_ == last_poll_clock_) {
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

// Keys already queued or due end the wait with the clock unmoved.
void FakeBackend::wait(Micros until, std::deque<char>& queue) {
    arrive(queue);
    if (!queue.empty()) return;
    // A change of the window's size ends the wait like a key.
    Micros next = script_.empty() ? Micros::never() : script_.front().first;
    if (!window_.empty()) next = std::min(next, window_.front().first);
    Micros target = std::min(until, next);
    if (target == Micros::never()) throw ScriptEnded();
    // With nothing left to arrive, waits may reach idle_limit past the last event. If that was at
    // 2 s and the limit is 3600 s, a wait until 3602 s still passes, and a later target throws
    // before the clock moves.
    if (script_.empty() && window_.empty() &&
        target > std::max(last_key_time_, Micros()) + idle_limit) {
        throw ScriptEnded();
    }
    // A deadline already past must not turn the clock back.
    if (target > clock_) clock_ = target;
    arrive(queue);
}

void FakeBackend::sound(int freq, Micros length) {
    steps_.push_back({freq, length});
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
    // mkdtemp replaces the X's in place, so it needs a writable, zero-terminated copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    return buf.data();
}

TestWorld::TestWorld() : dir_(make_dir()), con(backend, dir_) {}

TestWorld::~TestWorld() {
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

TestWorld& TestWorld::keys(const std::string& codes, Micros delay) {
    // Delays add up from the later of the last key and the present: two calls at time 0 with 50 ms
    // give 50 and 100 ms.
    Micros at = std::max(last_key_, backend.now()) + delay;
    backend.add_keys(at, codes);
    last_key_ = at;
    return *this;
}

TestWorld& TestWorld::type(const std::string& text, Micros delay) {
    for (char c : text) keys(std::string(1, c), delay);
    return *this;
}

void TestWorld::put_file(const std::string& name, const std::string& bytes) {
    std::ofstream out(fs::path(dir_) / name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string TestWorld::file(const std::string& name) const {
    std::ifstream in(fs::path(dir_) / name, std::ios::binary);
    if (!in) return "";
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool TestWorld::has_file(const std::string& name) const {
    return fs::exists(fs::path(dir_) / name);
}

void TestWorld::put_data_file(const std::string& name) {
    std::ifstream in(fs::path(TP_SOURCE_DIR) / "data" / name, std::ios::binary);
    if (!in) throw std::runtime_error("no delivered file " + name);
    std::ostringstream ss;
    ss << in.rdbuf();
    put_file(name, ss.str());
}

std::string TestWorld::text(int row, int col, int n) const {
    std::string line = con.screen().row_text(row);
    if (col < 1 || col > kCols) return "";
    std::string rest = line.substr(static_cast<size_t>(col - 1));
    return n < 0 ? rest : rest.substr(0, static_cast<size_t>(n));
}

}  // namespace tp
