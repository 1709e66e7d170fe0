#pragma once
// The real world: the terminal, the keyboard through the key decoder, the system
// clocks and ALSA tones.

#include <deque>
#include <string>

#include "console/backend.h"
#include "console/keydecode.h"
#include "console/sound_out.h"
#include "console/terminal.h"

namespace tp {

class RealBackend : public Backend {
public:
    // `mouse`: report the mouse where the terminal can.
    explicit RealBackend(bool mouse = true);
    ~RealBackend() override;

    // Terminal back as it was, sound device closed; the destructor does it too.
    void restore();
    // The same, leaving `last` (the game's final screen) in the terminal.
    void restore(const Screen& last, int status = 0);

    double now() override;
    double wall_seconds() override;
    void collect_keys(std::deque<char>& queue) override;
    void wait(double until, std::deque<char>& queue) override;
    void present(const Screen& screen) override;
    void sound(int freq, double seconds) override;
    bool hidden() override;

private:
    // One sleep until `until` (or earlier for a key, a signal or a lone Esc to settle),
    // reading what arrived; never longer than a single poll.
    void sleep_once(double until);
    void read_input();
    void feed(const std::string& bytes);
    // Moves what the decoder gave into the bounded queue of keys typed.
    void queue_decoded();
    void take_keys(std::deque<char>& queue);
    void flush_now();
    // Flushes when a frame is due; else the time it will be (infinity: nothing to send).
    double flush_due();

    Terminal terminal_;
    KeyDecoder decoder_;
    std::string decoded_;  // codes from the decoder
    KeyQueue typed_;       // keys read but not yet collected
    SoundOut sound_;
    bool sound_tried_ = false;
    SoundClock sound_clock_;
    double last_flush_ = -1;
};

}  // namespace tp
