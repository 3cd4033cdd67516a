// The pitch estimate the sound tests rely on, against tones whose pitch is known exactly.

#include <plektaro/tests/support/pitch_estimate.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace plektaro::test {
namespace {

constexpr double Rate = 44100.0;

// A second of a tone at `hz` whose harmonics 1, 2, ... have the given amplitudes, fading as a
// string does.
std::vector<double> tone(double hz, const std::vector<double>& amplitudes) {
    std::vector<double> x(static_cast<std::size_t>(Rate));
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double t = double(n) / Rate;
        for (std::size_t h = 0; h < amplitudes.size(); ++h)
            x[n] += amplitudes[h] * std::exp(-t * double(h + 1)) *
                    std::sin(2.0 * std::numbers::pi * hz * double(h + 1) * t + double(h));
    }
    return x;
}

TEST(PitchEstimate, FindsTheFundamentalWithinAHundredthOfACent) {
    for (double hz : {41.2034, 82.4069, 110.0, 329.6276, 659.2551, 987.7666}) {
        SCOPED_TRACE(hz);
        const double measured = fundamentalHz(tone(hz, {1.0, 0.5, 0.3, 0.2}), Rate, {0.1, 0.5});
        EXPECT_NEAR(centsBetween(measured, hz), 0.0, 0.01);
    }
}

// A weak fundamental under a strong second harmonic is still the fundamental; the same tone an
// octave up reads an octave up.
TEST(PitchEstimate, TellsAToneFromItsOctave) {
    const std::vector<double> harmonics{0.3, 1.0, 0.2};
    for (double hz : {82.4069, 220.0}) {
        SCOPED_TRACE(hz);
        const double low = fundamentalHz(tone(hz, harmonics), Rate, {0.1, 0.5});
        const double high = fundamentalHz(tone(2.0 * hz, harmonics), Rate, {0.1, 0.5});
        EXPECT_NEAR(centsBetween(low, hz), 0.0, 0.01);
        EXPECT_NEAR(centsBetween(high, hz), 1200.0, 0.01);
    }
}

TEST(PitchEstimate, RefusesAStretchOutsideTheSoundOrTooShortToMeasure) {
    const std::vector<double> x = tone(110.0, {1.0});
    EXPECT_THROW(fundamentalHz(x, Rate, {0.6, 0.5}), std::invalid_argument);
    EXPECT_THROW(fundamentalHz(x, Rate, {-0.1, 0.5}), std::invalid_argument);
    EXPECT_THROW(fundamentalHz(x, Rate, {0.1, 0.1}), std::invalid_argument);
    EXPECT_EQ(fundamentalHz(std::vector<double>(x.size(), 0.0), Rate, {0.1, 0.5}), 0.0)
        << "silence has no pitch";
}

} // namespace
} // namespace plektaro::test
