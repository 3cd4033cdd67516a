// The plucked-string synthesis: the tuner's tones, strums and runs.

#include "audio/phrase.h"
#include "audio/plucked_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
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

// What lets a listener pick one string out of a strum: string k is pluckedString at note k's
// pitch from PhraseSeed + k, started k strum gaps in, and every string at one level.
TEST(Phrase, AStrumIsItsStringsPluckedFromThePhraseSeedsInTurnAtOneLevel) {
    const Phrase phrase{
        .kind = Phrase::Kind::Strum, .notes = {48, 52, 55}
    };
    const std::shared_ptr<const Clip> clip = render(phrase);
    const auto gap = static_cast<std::size_t>(std::lround(StrumGapSeconds * OutputRate));
    std::vector<double> strings(clip->frames());
    for (std::size_t k = 0; k < phrase.notes.size(); ++k) {
        const std::vector<std::int16_t> alone =
            pluckedString(frequencyOf(phrase.notes[k]), PhraseSeed + std::uint32_t(k));
        ASSERT_LE(k * gap + alone.size(), strings.size());
        for (std::size_t i = 0; i < alone.size(); ++i)
            strings[k * gap + i] += alone[i];
    }
    // The clip's left side against the sum at the one level that fits best.
    double product = 0;
    double energy = 0;
    for (std::size_t i = 0; i < strings.size(); ++i) {
        product += strings[i] * clip->samples[2 * i];
        energy += strings[i] * strings[i];
    }
    const double level = product / energy;
    double worst = 0;
    for (std::size_t i = 0; i < strings.size(); ++i)
        worst = std::max(worst, std::abs(clip->samples[2 * i] - level * strings[i]));
    EXPECT_LE(worst, 2.0) << "samples apart, beyond the rounding of each string to 16 bits";
}

} // namespace
} // namespace plektaro::audio
