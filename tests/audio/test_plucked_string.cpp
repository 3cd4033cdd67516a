// The plucked-string synthesis: the tuner's tones, strums and runs.

#include "audio/plucked_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <vector>

namespace plektaro::audio {
namespace {

TEST(PluckedString, SameSeedGivesTheSameSamplesAnotherSeedOthers) {
    const std::vector<std::int16_t> first = pluckedString(110.0, 7);
    EXPECT_EQ(first, pluckedString(110.0, 7));
    EXPECT_NE(first, pluckedString(110.0, 8));
}

TEST(PluckedString, LastsItsTimeStartsAndEndsInSilenceAndPeaksBelowFullScale) {
    for (double hz : {73.416, 329.628}) {
        SCOPED_TRACE(hz);
        const std::vector<std::int16_t> s = pluckedString(hz, 1);
        ASSERT_EQ(s.size(), static_cast<std::size_t>(std::lround(ToneSeconds * ToneSampleRate)));
        int peak = 0;
        for (std::int16_t v : s)
            peak = std::max(peak, std::abs(int(v)));
        EXPECT_NEAR(20.0 * std::log10(peak / 32767.0), TonePeakDbfs, 0.05);
        // The fades bring both ends to (nearly) nothing: no click when playing starts or ends.
        EXPECT_LE(std::abs(int(s.front())), peak / 100);
        EXPECT_LE(std::abs(int(s.back())), 2);
        // A natural decay: the last half second before the fade is much quieter than the first.
        const auto rms = [&s](double from, double to) {
            double sum = 0.0;
            const auto a = static_cast<std::size_t>(from * ToneSampleRate);
            const auto b = static_cast<std::size_t>(to * ToneSampleRate);
            for (std::size_t i = a; i < b; ++i)
                sum += double(s[i]) * s[i];
            return std::sqrt(sum / double(b - a));
        };
        EXPECT_LT(rms(2.2, 2.7), rms(0.0, 0.5) / 4.0);
    }
}

TEST(PluckedString, RejectsFrequenciesItCannotTune) {
    for (double hz : {0.0, -110.0, 5.0, 5000.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(hz);
        EXPECT_THROW(pluckedString(hz, 1), std::invalid_argument);
    }
}

} // namespace
} // namespace plektaro::audio
