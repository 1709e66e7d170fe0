#include "terminal/sound_out.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "console/tone_wave.h"

namespace tp {

namespace {

constexpr unsigned kLatencyMicros = 100000;

// ALSA reports to standard error by default, which would scribble over the screen.
void quiet_errors(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                  const char* /*fmt*/, ...) {}

// The sound library is loaded when the first tone is asked for, not at start: the
// first screen does not wait for it, and without it the game is silent.
struct Alsa {
    decltype(&snd_lib_error_set_handler) error_set_handler = nullptr;
    decltype(&snd_pcm_open) open = nullptr;
    decltype(&snd_pcm_set_params) set_params = nullptr;
    decltype(&snd_pcm_sw_params_malloc) sw_params_malloc = nullptr;
    decltype(&snd_pcm_sw_params_current) sw_params_current = nullptr;
    decltype(&snd_pcm_sw_params_set_start_threshold) sw_params_set_start_threshold = nullptr;
    decltype(&snd_pcm_sw_params_set_avail_min) sw_params_set_avail_min = nullptr;
    decltype(&snd_pcm_sw_params) sw_params = nullptr;
    decltype(&snd_pcm_sw_params_free) sw_params_free = nullptr;
    decltype(&snd_pcm_writei) writei = nullptr;
    decltype(&snd_pcm_recover) recover = nullptr;
    decltype(&snd_pcm_delay) delay = nullptr;
    decltype(&snd_pcm_drop) drop = nullptr;
    decltype(&snd_pcm_close) close = nullptr;
    bool ok = false;
};

template <typename F>
bool find(void* lib, F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

Alsa load_alsa() {
    Alsa a;
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return a;
    a.ok = find(lib, a.error_set_handler, "snd_lib_error_set_handler") &&
           find(lib, a.open, "snd_pcm_open") && find(lib, a.set_params, "snd_pcm_set_params") &&
           find(lib, a.sw_params_malloc, "snd_pcm_sw_params_malloc") &&
           find(lib, a.sw_params_current, "snd_pcm_sw_params_current") &&
           find(lib, a.sw_params_set_start_threshold, "snd_pcm_sw_params_set_start_threshold") &&
           find(lib, a.sw_params_set_avail_min, "snd_pcm_sw_params_set_avail_min") &&
           find(lib, a.sw_params, "snd_pcm_sw_params") &&
           find(lib, a.sw_params_free, "snd_pcm_sw_params_free") &&
           find(lib, a.writei, "snd_pcm_writei") && find(lib, a.recover, "snd_pcm_recover") &&
           find(lib, a.delay, "snd_pcm_delay") && find(lib, a.drop, "snd_pcm_drop") &&
           find(lib, a.close, "snd_pcm_close");
    // Loaded once and kept for the whole run.
    return a;
}

const Alsa& alsa() {
    static const Alsa a = load_alsa();
    return a;
}

}  // namespace

std::vector<int16_t> synth_tone(int freq, long n, int rate) {
    std::vector<int16_t> out(static_cast<size_t>(std::max(0L, n)), 0);
    if (freq <= 0 || 2L * freq >= rate || n <= 0) return out;
    for (long i = 0; i < n; ++i) {
        out[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(32767 * tone_wave(i, n, freq, rate)));
    }
    return out;
}

// The helper's side. `state` moves from opening to open or failed, and from open to
// failed or closed; the game only hands samples over and asks to stop.
struct SoundOut::Shared {
    enum class State { idle, opening, open, failed, closed };
    std::mutex m;
    std::condition_variable changed;
    State state = State::idle;
    bool stop = false;
    std::vector<int16_t> samples;  // handed over, not yet taken by the helper
    size_t writing = 0;            // taken, not yet written
    std::thread helper;
};

namespace {

// Samples waiting for the helper, beyond the device's own: four seconds, more than the
// longest note the game plays (a dotted whole note, three seconds), so that the game
// hands a tone over whole and sleeps to its end; and a device that stops taking them
// holds no more than that.
constexpr size_t kHandOver = size_t{4} * kSampleRate;
// The room the device must have before a write that waits goes on: one wake-up every
// 40 ms at most.
constexpr size_t kChunk = kSampleRate / 25;
// How long closing waits for the helper to finish.
constexpr auto kCloseWait = std::chrono::milliseconds(400);

// Waits with the lock held until done() or for up to `limit`, looking again every
// millisecond. A timed wait on the condition hands the system a deadline read from the
// monotonic clock, which a faked clock (a build under libfaketime) may put days ahead:
// the wait would never end. Short sleeps and a difference of two readings stay bounded
// whatever the clock's offset.
template <typename Done>
bool wait_bounded(std::unique_lock<std::mutex>& lock, std::chrono::microseconds limit, Done done) {
    const auto began = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - began >= limit) return false;
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.lock();
    }
    return true;
}

snd_pcm_t* open_device(const Alsa& a) {
    a.error_set_handler(quiet_errors);
    snd_pcm_t* pcm = nullptr;
    if (a.open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
    if (a.set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate, 1,
                     kLatencyMicros) < 0) {
        a.close(pcm);
        return nullptr;
    }
    // Start playing with the first samples: a short beep must not wait for a full buffer.
    snd_pcm_sw_params_t* sw = nullptr;
    if (a.sw_params_malloc(&sw) == 0) {
        if (a.sw_params_current(pcm, sw) == 0 && a.sw_params_set_start_threshold(pcm, sw, 1) == 0 &&
            a.sw_params_set_avail_min(pcm, sw, kChunk) == 0) {
            a.sw_params(pcm, sw);
        }
        a.sw_params_free(sw);
    }
    return pcm;
}

// Writes all of `chunk`, waiting on the device as it plays; false when it failed for
// good. An underrun (the game was quiet a while) or a suspend is recovered; a device
// that fails again at once (a pipe whose reader went away) is no device.
bool write_all(const Alsa& a, snd_pcm_t* pcm, const std::vector<int16_t>& chunk) {
    size_t pos = 0;
    int failures = 0;
    while (pos < chunk.size()) {
        snd_pcm_sframes_t r =
            a.writei(pcm, chunk.data() + pos, static_cast<snd_pcm_uframes_t>(chunk.size() - pos));
        if (r >= 0) {
            pos += static_cast<size_t>(r);
            failures = 0;
            continue;
        }
        if (++failures > 3 || a.recover(pcm, static_cast<int>(r), 1) != 0) return false;
    }
    return true;
}

// What is still queued in the device (at most a fifth of a second) plays out; a device
// that has stopped moving cannot hold the helper up for longer.
void close_device(const Alsa& a, snd_pcm_t* pcm) {
    snd_pcm_sframes_t queued = 0;
    if (a.delay(pcm, &queued) == 0 && queued > 0) {
        long frames = std::min<long>(queued, kSampleRate / 5);
        usleep(static_cast<useconds_t>(frames * 1000000L / kSampleRate));
    }
    a.drop(pcm);
    a.close(pcm);
}

void run_helper(const std::shared_ptr<SoundOut::Shared>& sh) {
    using State = SoundOut::Shared::State;
    const Alsa& a = alsa();
    snd_pcm_t* pcm = a.ok ? open_device(a) : nullptr;
    std::unique_lock lock(sh->m);
    sh->state = pcm ? State::open : State::failed;
    sh->changed.notify_all();
    if (!pcm) return;
    // All that was handed over is written at once: the device's own wait paces it.
    std::vector<int16_t> chunk;
    for (;;) {
        sh->changed.wait(lock, [&] { return sh->stop || !sh->samples.empty(); });
        if (sh->samples.empty()) break;  // asked to stop, all written
        chunk.clear();
        chunk.swap(sh->samples);
        sh->writing = chunk.size();
        lock.unlock();
        bool ok = write_all(a, pcm, chunk);
        lock.lock();
        sh->writing = 0;
        if (!ok) {
            sh->state = State::failed;
            sh->samples.clear();
            sh->changed.notify_all();
            lock.unlock();
            a.close(pcm);
            return;
        }
    }
    lock.unlock();
    close_device(a, pcm);
    lock.lock();
    sh->state = State::closed;
    sh->changed.notify_all();
}

}  // namespace

SoundOut::SoundOut() : shared_(std::make_shared<Shared>()) {}

SoundOut::~SoundOut() { close(); }

bool SoundOut::open() {
    std::unique_lock lock(shared_->m);
    if (shared_->state == Shared::State::idle) {
        shared_->state = Shared::State::opening;
        // Signals go to the game's thread, never the helper's.
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        try {
            shared_->helper = std::thread(run_helper, shared_);
        } catch (const std::system_error&) {
            shared_->state = Shared::State::failed;
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    wait_bounded(lock, std::chrono::microseconds(kOpenWait.count()),
                 [&] { return shared_->state != Shared::State::opening; });
    return shared_->state == Shared::State::open;
}

bool SoundOut::is_open() const {
    std::lock_guard lock(shared_->m);
    return shared_->state == Shared::State::open && !shared_->stop;
}

long SoundOut::write_some(const int16_t* samples, long n) {
    std::lock_guard lock(shared_->m);
    if (shared_->state != Shared::State::open || shared_->stop) return -1;
    size_t room = kHandOver - std::min(kHandOver, shared_->samples.size() + shared_->writing);
    size_t take = std::min(room, static_cast<size_t>(std::max(0L, n)));
    shared_->samples.insert(shared_->samples.end(), samples, samples + take);
    if (take > 0) shared_->changed.notify_all();
    return static_cast<long>(take);
}

void SoundOut::close() {
    std::unique_lock lock(shared_->m);
    if (!shared_->helper.joinable()) return;
    shared_->stop = true;
    shared_->changed.notify_all();
    // A device that never opened is not waited for again.
    bool done = shared_->state != Shared::State::opening && wait_bounded(lock, kCloseWait, [&] {
                    return shared_->state == Shared::State::closed ||
                           shared_->state == Shared::State::failed;
                });
    lock.unlock();
    if (done) {
        shared_->helper.join();
    } else {
        shared_->helper.detach();  // stuck in the device: it ends with the program
    }
}

}  // namespace tp
