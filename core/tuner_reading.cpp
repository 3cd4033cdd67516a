/*
 * Turns a frequency into a note, a deviation in cents and a nearest open string, then into display
 * and spoken text. Everything is measured in cents from A4, so the note and the string come from
 * the same number. Both texts take their digits from one rounding step.
 */
#include <plektaro/core/tuner_reading.h>

#include <plektaro/core/chord_words.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace plektaro {

namespace {
// Cents above A4.
double centsFromConcertA(double hz) {
    return 1200.0 * std::log2(hz / ConcertAHz);
}

// The tenths the display shows, so that the words and the number always agree.
double tenthsOf(double cents) {
    return std::round(std::abs(cents) * 10.0);
}

// Those tenths as the display writes them: "0.0", "4.8".
std::string tenthsText(double tenths) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.1f", tenths / 10.0);
    return digits;
}
} // namespace

bool TunerReading::inTune() const {
    return std::abs(cents) <= InTuneCents;
}

TunerReading tunerReadingOf(double hz, TuningId tuning) {
    const double fromA = centsFromConcertA(hz);
    // 220 Hz is -1200 cents, so -12 semitones and note 57 (A3) with 0 cents left over.
    const auto semitones = static_cast<int>(std::lround(fromA / 100.0));
    TunerReading reading{ConcertAMidiNote + semitones, fromA - 100.0 * semitones, FirstString};
    double nearest = std::numeric_limits<double>::infinity();
    for (StringIndex string = FirstString; string <= LastString; ++string) {
        const double away =
            std::abs(fromA - 100.0 * (openStringNote(tuning, string) - ConcertAMidiNote));
        // Strict comparison keeps the lower-numbered string on a tie: in Standard, 220 Hz lies 200
        // cents from both G3 and B3, and string 4 stays.
        if (away < nearest) {
            nearest = away;
            reading.string = string;
        }
    }
    return reading;
}

std::string noteNameOf(MidiNote note) {
    return spokenNote(note, false);
}

std::string centsTextOf(double cents) {
    const double tenths = tenthsOf(cents);
    // Tested after rounding, so -0.04 gives "0.0" with no sign.
    if (tenths == 0.0)
        return tenthsText(tenths);
    return (cents < 0 ? "−" : "+") + tenthsText(tenths);
}

std::string spokenReadingOf(const TunerReading& reading) {
    std::string text = noteNameOf(reading.note) + ", ";
    const double tenths = tenthsOf(reading.cents);
    if (reading.inTune())
        text += "in tune";
    if (tenths == 0.0)
        return text;
    if (reading.inTune())
        text += ", ";
    return text + tenthsText(tenths) + (reading.cents < 0 ? " cents flat" : " cents sharp");
}

} // namespace plektaro
