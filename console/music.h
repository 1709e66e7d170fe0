#pragma once
// The music notation: notes, lengths, octaves and pauses.

#include <string>
#include <vector>

#include "console/micros.h"

namespace tp {

struct MusicState {
    int octave = 4;
    int length = 4;                 // default note length 1/length
    int tempo = 120;                // quarter notes per minute
    double articulation = 7.0 / 8;  // part of a note that sounds
    bool operator==(const MusicState&) const = default;
};

// One sounding or silent stretch: frequency 0 is silence.
struct ToneStep {
    int freq = 0;
    Micros length;
};

// Frequency of a note (0 = C .. 11 = B) in an octave 0-6.
int note_frequency(int octave, int semitone);

// Parses a tune, updating the music state as it goes; a note gives a sounding step
// of 7/8 of its duration and a silent step for the rest, a pause one silent step.
std::vector<ToneStep> parse_tune(const std::string& tune, MusicState& state);

}  // namespace tp
