#pragma once

// The fundamental frequency of a pitched sound, for tests that check that a sound is the note it
// should be: the reference tones written to disk, the strings the audio library plucks.
//
// First the period, from the normalised autocorrelation of the first samples of the stretch:
// the first peak that is nearly as high as the highest is the period itself, not a multiple of
// it (a lower octave) nor a harmonic's period (a higher one), so an octave error cannot pass for
// the right note. Then the exact frequency, as the peak of a Hann-windowed spectrum of the whole
// stretch, searched within a percent of the period's frequency.
// On a clean tone of half a second this lands within a few thousandths of a cent.

#include <cmath>
#include <cstdint>
#include <span>

namespace plektaro::test {

// The stretch of a sound to measure, in seconds from its first sample. It should hold one note
// alone, past its attack.
struct Stretch {
    double startSeconds;
    double seconds;
};

// The range of fundamentals looked for.
inline constexpr double LowestPitchHz = 40.0;
inline constexpr double HighestPitchHz = 1000.0;

// The fundamental of the sound `samples`, sampled at `sampleRate` Hz, over `stretch`: in Hz,
// between LowestPitchHz and HighestPitchHz, or 0 when the stretch has no clear period. A stretch
// that does not lie within the samples, or is too short to hold two of the longest periods
// after the autocorrelation's window (about a quarter of a second in all), throws
// std::invalid_argument.
double fundamentalHz(std::span<const double> samples, double sampleRate, Stretch stretch);
double fundamentalHz(std::span<const std::int16_t> samples, double sampleRate, Stretch stretch);

// How far `measuredHz` lies from `expectedHz`, in cents (a hundredth of a semitone); positive
// when it is sharp.
inline double centsBetween(double measuredHz, double expectedHz) {
    return 1200.0 * std::log2(measuredHz / expectedHz);
}

} // namespace plektaro::test
