/*
 * Turns a tune string into a list of timed tone steps. The parser reads one command letter at a
 * time, and small helpers consume the number, accidental or dots that may follow it. Octave,
 * default length, tempo and articulation live in the caller's state, so they carry over from one
 * tune to the next. Notes and pauses append steps; the other commands only change that state.
 */
#include "console/music.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace tp {

namespace {

// Hertz for C up to B in octave 6, the highest one, from which the lower octaves are derived.
constexpr int kOctave6[12] = {4186, 4435, 4699, 4978, 5274, 5588,
                              5920, 6272, 6645, 7040, 7459, 7902};
// Semitone of the letters A..G from C.
constexpr int kLetter[7] = {9, 11, 0, 2, 4, 5, 7};

// Good for one tune: it keeps references to the string and the state, which must outlive it, and
// run() moves the result out.
class Parser {
public:
    Parser(const std::string& s, MusicState& st) : s_(s), st_(st) {}

    std::vector<ToneStep> run() {
        while (true) {
            skip_blanks();
            if (p_ >= s_.size()) break;
            // Commands work in either case. The cast matters because toupper is undefined for
            // negative chars, which bytes above 127 can be.
            char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s_[p_++])));
            if (c >= 'A' && c <= 'G') {
                note(c);
            } else if (c == 'O') {
                int n = 0;
                if (number(n)) st_.octave = std::clamp(n, 0, 6);
            } else if (c == '<') {
                st_.octave = std::max(0, st_.octave - 1);
            } else if (c == '>') {
                st_.octave = std::min(6, st_.octave + 1);
            } else if (c == 'L') {
                int n = 0;
                if (number(n)) st_.length = std::clamp(n, 1, 64);
            } else if (c == 'T') {
                int n = 0;
                if (number(n)) st_.tempo = std::clamp(n, 32, 255);
            } else if (c == 'P') {
                // With no number, a pause lasts the current default length.
                int n = st_.length;
                if (number(n)) n = std::clamp(n, 1, 64);
                out_.push_back({0, micros(duration(n) * dots())});
            } else if (c == 'N') {
                int n = 0;
                if (number(n)) {
                    // Notes count from 1 at C of octave 0: N46 gives 45, so octave 3 and semitone
                    // 9, an A; N84 is B of octave 6.
                    n = std::clamp(n, 0, 84);
                    if (n == 0) {
                        out_.push_back({0, micros(duration(st_.length))});
                    } else {
                        sound(note_frequency((n - 1) / 12, (n - 1) % 12),
                              duration(st_.length) * dots());
                    }
                }
            } else if (c == 'M') {
                skip_blanks();
                if (p_ < s_.size()) {
                    char m = static_cast<char>(std::toupper(static_cast<unsigned char>(s_[p_])));
                    // F and B change nothing but must be consumed here, or the main loop would
                    // play them as notes. Other letters stay for it to read.
                    if (m == 'N' || m == 'L' || m == 'S' || m == 'F' || m == 'B') ++p_;
                    if (m == 'N') st_.articulation = 7.0 / 8;
                    if (m == 'L') st_.articulation = 1.0;
                    if (m == 'S') st_.articulation = 3.0 / 4;
                }
            }
            // Anything else is ignored.
        }
        return std::move(out_);
    }

private:
    void skip_blanks() {
        while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t')) ++p_;
    }

    // Returns false and leaves n alone when no digit follows, so the caller's default stands. The
    // cap at 100000 keeps long digit runs from overflowing.
    bool number(int& n) {
        skip_blanks();
        if (p_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[p_]))) return false;
        long v = 0;
        while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) {
            v = std::min(v * 10 + (s_[p_] - '0'), 100000L);
            ++p_;
        }
        n = static_cast<int>(v);
        return true;
    }

    // Every dot multiplies by 1.5, so two dots give 2.25 times the length.
    double dots() {
        double f = 1;
        skip_blanks();
        while (p_ < s_.size() && s_[p_] == '.') {
            f *= 1.5;
            ++p_;
            skip_blanks();
        }
        return f;
    }

    // Seconds for a 1/n note: at tempo 120, n = 4 gives 0.5 and n = 8 gives 0.25.
    double duration(int n) const { return (4.0 / n) * (60.0 / st_.tempo); }

    void note(char letter) {
        int semi = kLetter[letter - 'A'];
        skip_blanks();
        if (p_ < s_.size() && (s_[p_] == '#' || s_[p_] == '+')) {
            ++semi;
            ++p_;
        } else if (p_ < s_.size() && s_[p_] == '-') {
            --semi;
            ++p_;
        }
        int n = st_.length;
        if (number(n)) n = std::clamp(n, 1, 64);
        double d = duration(n) * dots();
        int octave = st_.octave;
        // C flat is B of the octave below, B sharp is C of the one above. Only the local octave
        // moves, so later notes are unaffected.
        if (semi < 0) {
            semi += 12;
            --octave;
        } else if (semi > 11) {
            semi -= 12;
            ++octave;
        }
        sound(note_frequency(octave, semi), d);
    }

    // A note of d seconds: its sounding part and its silent rest, each to the microsecond.
    void sound(int freq, double d) {
        out_.push_back({freq, micros(d * st_.articulation)});
        if (st_.articulation < 1.0) out_.push_back({0, micros(d * (1 - st_.articulation))});
    }
    // A length to the microsecond; the dots of a note can make it longer than any
    // clock counts, so it stops at a day.
    static Micros micros(double seconds) {
        // The limit comes before the rounding, so the value always fits the integer.
        return Micros(std::llround(std::min(seconds, kLongest) * 1e6));
    }
    static constexpr double kLongest = 86400;

    const std::string& s_;
    MusicState& st_;
    size_t p_ = 0;
    std::vector<ToneStep> out_;
};

}  // namespace

// Each octave below 6 halves the frequency, a half rounding up.
int note_frequency(int octave, int semitone) {
    // C sharp in octave 5 is 4435 / 2 = 2217.5, giving 2218. Only the semitone is clamped, as
    // note() may pass octave -1 or 7.
    double f = kOctave6[std::clamp(semitone, 0, 11)] * std::pow(2.0, octave - 6);
    return static_cast<int>(std::floor(f + 0.5));
}

std::vector<ToneStep> parse_tune(const std::string& tune, MusicState& state) {
    return Parser(tune, state).run();
}

}  // namespace tp
