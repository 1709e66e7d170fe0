#pragma once
// Terminal bytes to the game's key codes. Pure: fed bytes with the time they were
// read, so Esc-versus-sequence timing is decided without a terminal.

#include <string>
#include <string_view>

namespace tp {

class KeyDecoder {
public:
    // A lone Esc counts as the Esc key once this long has passed without a next byte;
    // an unfinished sequence is dropped after the same time.
    static constexpr double kEscDelayMs = 40;

    // Decodes bytes read at time `ms`, appending key codes to `out`.
    void feed(std::string_view bytes, double ms, std::string& out);
    // Settles what waited too long (a lone Esc); call when time passes without bytes.
    void tick(double ms, std::string& out);
    // When tick() must next be called, or a negative value when nothing is pending.
    double deadline() const { return pending_.empty() ? -1 : last_ms_ + kEscDelayMs; }

private:
    void byte(unsigned char b, std::string& out);
    void finish_sequence(std::string& out);

    std::string pending_;  // an escape sequence under way, starting with ESC
    int utf8_left_ = 0;    // continuation bytes of a multibyte character still to skip
    double last_ms_ = 0;
};

// The key code of a complete escape sequence (ESC included); "" for one we ignore.
std::string decode_sequence(std::string_view seq);

}  // namespace tp
