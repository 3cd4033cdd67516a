#pragma once

#include <plektaro/core/pitch.h>
#include <plektaro/core/tunings.h>

#include <string>

namespace plektaro {

// What the tuner makes of a heard pitch: the nearest note of equal temperament (A4 = 440 Hz),
// how far the pitch lies from it, and the open string of a tuning it is nearest to.
struct TunerReading {
    MidiNote note;       // the nearest note: E2 is 40
    double cents;        // from that note, -50 .. +50: negative is flat
    StringIndex string;  // the open string (1 = low E) nearest the pitch, in cents
    bool inTune() const; // within InTuneCents of the note

    bool operator==(const TunerReading&) const = default;
};

// A string within this many cents of its note is in tune.
inline constexpr double InTuneCents = 1.0;

// `hz` must be positive.
TunerReading tunerReadingOf(double hz, TuningId tuning);

// The note with its octave, sharps for the black keys: "E2", "F♯3".
std::string noteNameOf(MidiNote note);

// The reading as a screen reader says it: "E2, 3.5 cents flat", "A2, in tune, 0.4 cents sharp",
// "D3, in tune" when the tenth rounds to zero.
std::string spokenReadingOf(const TunerReading& reading);

// Cents with a sign and one decimal, as the display shows them: "+5.0", "−3.5" (a minus sign),
// "0.0".
std::string centsTextOf(double cents);

} // namespace plektaro
