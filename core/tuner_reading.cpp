#include <plektaro/core/tuner_reading.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

namespace plektaro {

namespace {
constexpr std::array<std::string_view, SemitonesPerOctave> NoteNames{
    "C", "C♯", "D", "D♯", "E", "F", "F♯", "G", "G♯", "A", "A♯", "B"};

// Cents above A4.
double centsFromConcertA(double hz) {
    return 1200.0 * std::log2(hz / ConcertAHz);
}

// The tenths the display shows, so that the words and the number always agree.
double tenthsOf(double cents) {
    return std::round(std::abs(cents) * 10.0);
}
} // namespace

bool TunerReading::inTune() const {
    return std::abs(cents) <= InTuneCents;
}

TunerReading tunerReadingOf(double hz, TuningId tuning) {
    const double fromA = centsFromConcertA(hz);
    const auto semitones = static_cast<int>(std::lround(fromA / 100.0));
    TunerReading reading{ConcertAMidiNote + semitones, fromA - 100.0 * semitones, FirstString};
    double nearest = std::numeric_limits<double>::infinity();
    for (StringIndex string = FirstString; string <= LastString; ++string) {
        const double away =
            std::abs(fromA - 100.0 * (openStringNote(tuning, string) - ConcertAMidiNote));
        if (away < nearest) {
            nearest = away;
            reading.string = string;
        }
    }
    return reading;
}

std::string noteNameOf(MidiNote note) {
    return std::string(NoteNames[std::size_t(pitchClassOf(note))]) +
           std::to_string(note / SemitonesPerOctave - 1);
}

std::string centsTextOf(double cents) {
    const double tenths = tenthsOf(cents);
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.1f", tenths / 10.0);
    if (tenths == 0.0)
        return digits;
    return (cents < 0 ? "−" : "+") + std::string(digits);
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
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.1f", tenths / 10.0);
    return text + digits + (reading.cents < 0 ? " cents flat" : " cents sharp");
}

} // namespace plektaro
