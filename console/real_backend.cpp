#include "console/real_backend.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "console/exit.h"

namespace tp {

namespace {

// A terminal's frame. The animations step at most once a frame, so the frames they
// send before their sleeps are that far apart; one that would follow the last closer
// than half a frame waits. A terminal that is behind is tried again once a frame.
constexpr Micros kMinGap = kFrame / 2;
// While samples wait for room in the device, look again this often.
constexpr Micros kRefill = 10_ms;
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

// Time suspended with Ctrl+Z does not count: to the game it is as if it never was.
Micros RealBackend::now() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return Micros(ts.tv_sec * 1000000LL + ts.tv_nsec / 1000) - terminal_.stopped();
}

Micros RealBackend::wall_clock() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm;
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
        decoder_.feed(bytes, now(), decoded_);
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
        if (k.is_mouse) to_screen(k.mouse, terminal_.row_offset(), terminal_.col_offset());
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
    struct timespec ts;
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
        sleep_once(more ? std::min(end, now() + kRefill) : end);
    }
}

}  // namespace tp
