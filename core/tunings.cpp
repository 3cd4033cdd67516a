/*
 * Turns a reference sound's distance in semitones from A4 into hertz, doubling per octave.
 */
#include "core/tunings.h"

#include <cmath>

namespace plektaro {

double frequencyOf(StringSound sound) {
    const double semitonesFromA4 = midiNoteOf(sound) - ConcertAMidiNote;
    return ConcertAHz * std::exp2(semitonesFromA4 / SemitonesPerOctave);
}

} // namespace plektaro
