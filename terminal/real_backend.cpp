#include "terminal/real_backend.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "console/exit.h"
#include "terminal/glyphs.h"

namespace tp {

namespace {

// A terminal's frame. The animations step at most once a frame, so the frames they
// send before their sleeps are that far apart; one that would follow the last closer
// than half a frame waits. A terminal that is behind is tried again once a frame.
constexpr Micros kMinGap = kFrame / 2;
// A poll that found no input holds this long for the reads that follow it.
constexpr Micros kRecheck = 1_ms;
// A screen changed by a loop that polls without sleeping goes out this often.
constexpr Micros kPollingFrame = 100_ms;

// A mouse event at the terminal's cells, moved to the game's screen: 0 off it.
void to_screen(MouseEvent& e, int row_offset, int col_offset) {
    auto place = [&](int& r, int& c) {
        r -= row_offset;
        c -= col_offset;
        if (r < 1 || r > kRows || c < 1 || c > kCols) r = c = 0;
    };
    place(e.row, e.col);
    for (auto& [r, c] : e.path) place(r, c);
}

// Gives the open file `fd` the group of `like`, and its owner where the player may
// (root), where they differ from its own. Root writing another player's file keeps it
// theirs; anyone else keeps the file in its group (a folder shared by a group) and
// becomes its owner, and is refused (EPERM) a group that is not theirs.
int give_owner(int fd, const Files::Info& like) {
    struct stat st {};
    if (like.owner < 0 && like.group < 0) return 0;
    if (::fstat(fd, &st) != 0) return errno;
    const bool owner =
        like.owner >= 0 && static_cast<long>(st.st_uid) != like.owner && ::geteuid() == 0;
    const bool group = like.group >= 0 && static_cast<long>(st.st_gid) != like.group;
    if (!owner && !group) return 0;
    const auto uid = owner ? static_cast<uid_t>(like.owner) : static_cast<uid_t>(-1);
    const auto gid = group ? static_cast<gid_t>(like.group) : static_cast<gid_t>(-1);
    return ::fchown(fd, uid, gid) != 0 ? errno : 0;
}

std::string dir_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// This machine's name as a twin's name may carry it.
std::string host_name() {
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0) return "host";
    std::string host;
    for (const char* p = buf; *p != '\0' && host.size() < 64; ++p) {
        const char c = *p;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        host += plain ? c : '_';
    }
    return host.empty() ? "host" : host;
}

// Where flock gives no lock (some network file systems), the folder's lock is this file,
// made exclusively, holding its game's maker().
const char* const kLockFile = ".tramaparole-lock";
// A lock file still empty this long after it was made was left by a game that died
// between making and writing it.
constexpr time_t kEmptyLockAge = 5;

}  // namespace

RealBackend::RealBackend(bool mouse)
    : terminal_(mouse), decoder_(esc_delay_from(std::getenv("ESCDELAY"))) {}

RealBackend::~RealBackend() { restore(); }

void RealBackend::restore() {
    terminal_.restore();
    sound_.close();
}

void RealBackend::restore(const Screen& last, int status) {
    terminal_.draw(last);
    terminal_.restore(status);
    sound_.close();
}

void RealBackend::end(const Screen& last, int status, const std::string& message, bool fault) {
    restore(last, status);
    // Messages are code page 437, like the screen; the terminal wants its own set.
    if (!message.empty()) {
        std::fprintf(stderr, "%s%s\n", fault ? "tramaparole: " : "",
                     cp437_to_locale(message).c_str());
    }
}

// Time suspended with Ctrl+Z does not count: to the game it is as if it never was.
Micros RealBackend::now() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return Micros(ts.tv_sec * 1000000LL + ts.tv_nsec / 1000) - terminal_.stopped();
}

Micros RealBackend::wall_clock() {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm {};
    localtime_r(&ts.tv_sec, &tm);
    return (tm.tm_hour * 3600LL + tm.tm_min * 60LL + tm.tm_sec) * 1_s + Micros(ts.tv_nsec / 1000);
}

void RealBackend::read_input() {
    // A poll within the last moment found nothing: no need to ask again yet.
    if (now() - input_checked_ < kRecheck) {
        decoder_.tick(now(), decoded_);
        queue_decoded();
        return;
    }
    struct pollfd fds[2] = {{terminal_.input_fd(), POLLIN, 0}, {terminal_.signal_fd(), POLLIN, 0}};
    take_polled(fds, poll(fds, 2, 0));
}

void RealBackend::take_polled(const struct pollfd fds[2], int n) {
    if (n > 0 && (fds[1].revents & POLLIN)) terminal_.handle_signals();
    if (n > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
        throw ProgramExit{129, ""};  // the terminal went away
    }
    if (n > 0 && (fds[0].revents & POLLIN)) {
        std::string bytes = terminal_.read_bytes();
        if (bytes.empty()) throw ProgramExit{129, ""};  // end of input: hung up
        // The read took all there was: as good as a poll that found nothing, so the
        // frame that answers these keys goes out without asking again.
        const Micros t = now();
        decoder_.feed(bytes, t, decoded_);
        input_checked_ = t;
    } else {
        if (n >= 0) input_checked_ = now();
        decoder_.tick(now(), decoded_);
    }
    queue_decoded();
}

void RealBackend::queue_decoded() {
    if (decoded_.empty()) return;
    for (QueuedKey& k : split_keys(decoded_)) {
        if (k.code == "\x03") terminal_.interrupt();  // Ctrl+C read as a byte
        // Keys typed at the request to enlarge the window would act on a screen unseen.
        if (terminal_.too_small()) continue;
        if (k.is_mouse) {
            // With the mouse off, reports that still come (the terminal had them on) are
            // no keys.
            if (!terminal_.mouse()) continue;
            to_screen(k.mouse, terminal_.row_offset(), terminal_.col_offset());
        }
        typed_.push(std::move(k));
    }
    decoded_.clear();
}

void RealBackend::take_keys(std::deque<char>& queue) {
    if (!typed_.empty()) key_since_flush_ = true;
    while (!typed_.empty()) {
        QueuedKey k = typed_.pop();
        std::string code = k.is_mouse ? mouse_code(k.mouse) : k.code;
        queue.insert(queue.end(), code.begin(), code.end());
    }
}

void RealBackend::collect_keys(std::deque<char>& queue) {
    terminal_.handle_signals();
    read_input();
    take_keys(queue);
}

Micros RealBackend::send_frame(Send how) {
    constexpr Micros kNever = Micros::never();
    Micros t = now();
    if (terminal_.backed_up()) {
        if (how == Send::polling) return t + kFrame;  // tried again when the game sleeps
        terminal_.flush();  // the rest of the last frame, then the latest state
        if (terminal_.backed_up()) return t + kFrame;
        if (!terminal_.dirty()) return kNever;
        how = Send::now;  // the terminal waited long enough
    }
    if (!terminal_.dirty()) return kNever;
    if (how == Send::polling && !key_since_flush_ && t - last_sleep_ < kPollingFrame) {
        return kNever;  // what the loop draws goes out when it sleeps
    }
    if (how == Send::waiting && !key_since_flush_ && t - last_flush_ < kMinGap) {
        return last_flush_ + kMinGap;
    }
    terminal_.flush();
    last_flush_ = t;
    key_since_flush_ = false;
    return terminal_.backed_up() ? t + kFrame : kNever;
}

void RealBackend::present(const Screen& screen) {
    terminal_.handle_signals();
    terminal_.draw(screen);
    // The first frame of a new screen goes at once.
    bool fresh = screen.clears() != clears_;
    clears_ = screen.clears();
    send_frame(fresh ? Send::now : Send::polling);
}

void RealBackend::sleep_once(Micros until) {
    // What is on the screen goes out before the sleep, or when its frame is due.
    Micros wake = std::min(until, send_frame(Send::waiting));
    Micros t = now();
    wake = std::min(wake, decoder_.deadline());  // a lone Esc settles
    struct timespec ts {};
    struct timespec* timeout = nullptr;  // no deadline: sleep until something arrives
    if (wake != Micros::never()) {
        Micros left = std::max(Micros(), wake - t);
        ts.tv_sec = static_cast<time_t>(left / 1_s);
        ts.tv_nsec = static_cast<long>((left % 1_s).count() * 1000);
        timeout = &ts;
    }
    struct pollfd fds[2] = {{terminal_.input_fd(), POLLIN, 0}, {terminal_.signal_fd(), POLLIN, 0}};
    int n = ppoll(fds, 2, timeout, nullptr);
    last_sleep_ = now();
    take_polled(fds, n);
    terminal_.handle_signals();
}

void RealBackend::wait(Micros until, std::deque<char>& queue) {
    collect_keys(queue);
    if (!queue.empty()) return;
    bool was_hidden = terminal_.too_small();
    while (now() < until) {
        sleep_once(until);
        take_keys(queue);
        if (!queue.empty() || terminal_.too_small() != was_hidden) return;
    }
}

bool RealBackend::hidden() {
    terminal_.handle_signals();
    return terminal_.too_small();
}

void RealBackend::sound(int freq, Micros length) {
    terminal_.handle_signals();
    if (length <= Micros()) return;
    if (!sound_tried_) {
        // Opened on the first tone, after the screen so far is out.
        sound_tried_ = true;
        send_frame(Send::now);
        sound_.open();
    }
    // The time is ours, not the device's: a null or file device takes samples at once.
    Micros end = sound_clock_.book(now(), length);

    std::vector<int16_t> samples;
    if (sound_.is_open()) {
        // To the nearest sample.
        samples =
            synth_tone(freq, static_cast<long>((length.count() * kSampleRate + 500000) / 1000000));
    }
    size_t pos = 0;
    for (;;) {
        if (sound_.is_open() && pos < samples.size()) {
            long w =
                sound_.write_some(samples.data() + pos, static_cast<long>(samples.size() - pos));
            if (w > 0) pos += static_cast<size_t>(w);
        }
        if (now() >= end) break;
        bool more = sound_.is_open() && pos < samples.size();
        sleep_once(more ? std::min(end, now() + SoundOut::kRefill) : end);
    }
}

int DiskFiles::info(const std::string& path, Info& info) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    info.regular = S_ISREG(st.st_mode);
    info.mode = st.st_mode & 07777;
    // The write bits count for root too: a file the player protected stays so.
    info.writable =
        (st.st_mode & 0222) != 0 && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
    info.owner = static_cast<long>(st.st_uid);
    info.group = static_cast<long>(st.st_gid);
    return 0;
}

int DiskFiles::read_link(const std::string& path, std::string& link) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return EINVAL;
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return errno;
    // Empty, or grown since the lstat.
    if (n == 0 || static_cast<size_t>(n) >= buf.size()) return EIO;
    link.assign(buf.data(), static_cast<size_t>(n));
    return 0;
}

int DiskFiles::read(const std::string& path, std::size_t max, std::string& data) {
    // Not blocking: a FIFO in place of the file must not hold the game; only a
    // regular file is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    int err = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    data.clear();
    char buf[8192];
    while (!err && data.size() <= max) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    if (!err && data.size() > max) err = EFBIG;
    if (err) data.clear();
    return err;
}

int DiskFiles::read_part(const std::string& path, std::size_t offset, std::size_t max,
                         std::string& data) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    int err = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    data.clear();
    // No more than the file holds, and never more than asked for.
    const auto size = static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0);
    data.resize(err || offset >= size ? 0 : std::min(max, size - offset));
    std::size_t got = 0;
    while (!err && got < data.size()) {
        ssize_t n = ::pread(fd, &data[got], data.size() - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    data.resize(err ? 0 : got);
    return err;
}

int DiskFiles::create(std::string& path, std::size_t suffix, const Info& like, int& handle) {
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    int fd = ::mkostemps(name.data(), static_cast<int>(suffix), O_CLOEXEC);
    if (fd < 0) return errno;
    // The owner first: a change of owner clears the set-id bits that the mode gives.
    int err = give_owner(fd, like);
    if (!err && ::fchmod(fd, static_cast<mode_t>(like.mode)) != 0) err = errno;
    if (err) {
        ::close(fd);
        ::unlink(name.data());
        return err;
    }
    path = name.data();
    handle = fd;
    return 0;
}

int DiskFiles::write(int handle, const std::string& bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(handle, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return 0;
}

int DiskFiles::sync(int handle) { return ::fsync(handle) != 0 ? errno : 0; }

int DiskFiles::close(int handle) { return ::close(handle) != 0 ? errno : 0; }

int DiskFiles::rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) != 0 ? errno : 0;
}

void DiskFiles::remove(const std::string& path) { ::unlink(path.c_str()); }

void DiskFiles::sync_folder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::vector<std::string> DiskFiles::entries(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return names;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    return names;
}

// The lock is the folder's: a write puts a new file in the old one's place, and a lock
// on the file it replaced would not keep off a game that opens the new one. The folder
// stays in place, needs no lock file of its own, and any player who may read it may
// lock it. Closing the folder lets go, as the end of the process does. Where the folder
// takes no flock, a lock file stands in for it.
int DiskFiles::lock(const std::string& path, int& handle) {
    const std::string dir = dir_of(path);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int err = flock_error_ ? flock_error_ : ::flock(fd, LOCK_EX | LOCK_NB) != 0 ? errno : 0;
    if (err == 0) {
        handle = fd;
        return 0;
    }
    ::close(fd);
    if (err == EWOULDBLOCK || err == EINTR) return EWOULDBLOCK;
    return take_lock_file(dir, handle);
}

int DiskFiles::take_lock_file(const std::string& dir, int& handle) {
    const std::string file = dir + "/" + kLockFile;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd =
            ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            int err = write(fd, maker() + "\n");
            if (!err) err = sync(fd);
            if (err) {
                ::unlink(file.c_str());
                ::close(fd);
                return err;
            }
            lock_files_[fd] = file;
            handle = fd;
            return 0;
        }
        if (errno != EEXIST) return errno;
        // Held by a game still running, or left by one that is gone: that one's is
        // taken over.
        std::string holder;
        const int err = read(file, 256, holder);
        if (err == ENOENT) continue;  // let go meanwhile
        if (err) return err;
        while (!holder.empty() && (holder.back() == '\n' || holder.back() == '\r')) {
            holder.pop_back();
        }
        if (holder.empty()) {
            struct stat st {};
            if (::stat(file.c_str(), &st) != 0) continue;
            if (::time(nullptr) - st.st_mtime < kEmptyLockAge) return EWOULDBLOCK;
        } else if (running(holder)) {
            return EWOULDBLOCK;
        }
        ::unlink(file.c_str());
    }
    return EWOULDBLOCK;
}

void DiskFiles::unlock(int handle) {
    auto it = lock_files_.find(handle);
    if (it != lock_files_.end()) {
        ::unlink(it->second.c_str());
        lock_files_.erase(it);
    }
    ::close(handle);
}

std::string DiskFiles::maker() {
    static const std::string host = host_name();
    return std::to_string(::getpid()) + "@" + host;
}

bool DiskFiles::running(const std::string& maker) {
    static const std::string host = host_name();
    const size_t at = maker.find('@');
    if (at == std::string::npos || at == 0 || maker.substr(at + 1) != host) {
        return at != std::string::npos;  // another host's game: nobody here can tell
    }
    long pid = 0;
    for (size_t i = 0; i < at; ++i) {
        const char c = maker[i];
        if (c < '0' || c > '9' || pid > 100000000) return false;
        pid = pid * 10 + (c - '0');
    }
    if (pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

unsigned DiskFiles::new_file_mode() {
    mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace tp
