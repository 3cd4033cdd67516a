/*
 * Converts MIDI notes to hertz, doubling every 12 semitones: 57 gives 220.
 */
#include <plektaro/core/pitch.h>

#include <cmath>

namespace plektaro {

double frequencyOf(MidiNote note) {
    const double semitonesFromA4 = note - ConcertAMidiNote;
    return ConcertAHz * std::exp2(semitonesFromA4 / SemitonesPerOctave);
}

} // namespace plektaro
