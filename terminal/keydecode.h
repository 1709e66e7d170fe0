#pragma once
// Terminal bytes to the game's key codes. Pure: fed bytes with the time they were
// read, so Esc-versus-sequence timing is decided without a terminal.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/gesture.h"
#include "console/keyqueue.h"
#include "console/micros.h"

namespace tp {

class KeyDecoder {
public:
    // A lone Esc counts as the Esc key once this long has passed without a next
    // byte. A quarter of a second keeps an arrow whole when a slow link delivers
    // it in two parts, and an Esc that opens a question still answers at once.
    static constexpr Micros kDefaultEscDelay = 250_ms;

    explicit KeyDecoder(Micros esc_delay = kDefaultEscDelay);

    // Decodes bytes read at time `now`, appending key codes to `out`.
    void feed(std::string_view bytes, Micros now, std::string& out);
    // Settles what waited too long (a lone Esc); call when time passes without bytes.
    void tick(Micros now, std::string& out);
    // When tick() must next be called; never when nothing is pending.
    Micros deadline() const;
    Micros esc_delay() const { return esc_delay_; }

private:
    void byte(unsigned char b, std::string& out);
    void sequence_byte(unsigned char b, std::string& out);
    void finish_sequence(std::string& out);
    void text_byte(unsigned char b, std::string& out);
    void flush_utf8(std::string& out);
    void mouse_report(int button, int x, int y, bool release, std::string& out);

    Micros esc_delay_;
    std::string pending_;  // an escape sequence under way, starting with ESC
    bool alt_ = false;     // the sequence came after a second ESC (rxvt's Alt)
    int x10_left_ = 0;     // bytes still due of an old-style mouse report
    std::string x10_;
    std::string utf8_;  // a multibyte character under way
    int utf8_left_ = 0;
    Micros last_;  // when the last bytes came
    Micros now_;   // when the bytes being decoded came

    Gesture gesture_;  // the mouse gesture under way, from the press to the release
};

// The key code of a complete escape sequence (ESC included); "" for one we ignore.
// `alt` adds the Alt modifier (the sequence followed a second ESC).
std::string decode_sequence(std::string_view seq, bool alt = false);

// Esc delay from the ESCDELAY environment variable's value (milliseconds), as
// curses programs read it; the default when unset or unreadable.
Micros esc_delay_from(const char* value);

}  // namespace tp
