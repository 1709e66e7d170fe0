#include "terminal/sound_out.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tp {

namespace {

constexpr double kAmplitude = 0.3 * 32767;
constexpr double kFadeSeconds = 0.004;
constexpr unsigned kLatencyMicros = 100000;

// ALSA reports to standard error by default, which would scribble over the screen.
void quiet_errors(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                  const char* /*fmt*/, ...) {}

snd_pcm_t* as_pcm(void* p) { return static_cast<snd_pcm_t*>(p); }

// The sound library is loaded when the first tone is asked for, not at start: the
// first screen does not wait for it, and without it the game is silent.
struct Alsa {
    decltype(&snd_lib_error_set_handler) error_set_handler = nullptr;
    decltype(&snd_pcm_open) open = nullptr;
    decltype(&snd_pcm_set_params) set_params = nullptr;
    decltype(&snd_pcm_sw_params_malloc) sw_params_malloc = nullptr;
    decltype(&snd_pcm_sw_params_current) sw_params_current = nullptr;
    decltype(&snd_pcm_sw_params_set_start_threshold) sw_params_set_start_threshold = nullptr;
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
    long fade = std::min(static_cast<long>(kFadeSeconds * rate), n / 2);
    double step = 2 * std::numbers::pi * freq / rate;
    for (long i = 0; i < n; ++i) {
        double env = 1;
        long edge = std::min(i, n - 1 - i);
        if (edge < fade) {
            env = 0.5 - 0.5 * std::cos(std::numbers::pi * (static_cast<double>(edge) + 0.5) /
                                       static_cast<double>(fade));
        }
        out[static_cast<size_t>(i)] = static_cast<int16_t>(
            std::lround(kAmplitude * env * std::sin(step * static_cast<double>(i))));
    }
    return out;
}

bool SoundOut::open() {
    if (pcm_) return true;
    const Alsa& a = alsa();
    if (!a.ok) return false;
    a.error_set_handler(quiet_errors);
    snd_pcm_t* pcm = nullptr;
    if (a.open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        return false;
    }
    if (a.set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate, 1,
                     kLatencyMicros) < 0) {
        a.close(pcm);
        return false;
    }
    // Start playing with the first samples: a short beep must not wait for a full buffer.
    snd_pcm_sw_params_t* sw = nullptr;
    if (a.sw_params_malloc(&sw) == 0) {
        if (a.sw_params_current(pcm, sw) == 0 && a.sw_params_set_start_threshold(pcm, sw, 1) == 0) {
            a.sw_params(pcm, sw);
        }
        a.sw_params_free(sw);
    }
    pcm_ = pcm;
    return true;
}

long SoundOut::write_some(const int16_t* samples, long n) {
    if (!pcm_) return -1;
    // A device is open only where the library loaded whole.
    const Alsa& a = alsa();
    if (!a.ok) return -1;
    snd_pcm_sframes_t r = a.writei(as_pcm(pcm_), samples, static_cast<snd_pcm_uframes_t>(n));
    if (r > 0) failures_ = 0;
    if (r >= 0) return r;
    if (r == -EAGAIN) return 0;
    // An underrun (the game was quiet a while) or a suspend: recover and go on. A
    // device that fails again at once (a pipe whose reader went away) is no device.
    if (++failures_ <= 3 && a.recover(as_pcm(pcm_), static_cast<int>(r), 1) == 0) return 0;
    a.close(as_pcm(pcm_));
    pcm_ = nullptr;
    return -1;
}

void SoundOut::close() {
    if (!pcm_) return;
    const Alsa& a = alsa();
    if (!a.ok) return;
    // What is still queued (at most the device latency) plays out; a device that has
    // stopped moving cannot hold the program up.
    snd_pcm_sframes_t queued = 0;
    if (a.delay(as_pcm(pcm_), &queued) == 0 && queued > 0) {
        long frames = std::min<long>(queued, kSampleRate / 5);
        usleep(static_cast<useconds_t>(frames * 1000000L / kSampleRate));
    }
    a.drop(as_pcm(pcm_));
    a.close(as_pcm(pcm_));
    pcm_ = nullptr;
}

}  // namespace tp
