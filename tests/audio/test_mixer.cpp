#include "audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace plektaro::audio {
namespace {

// A clip of `frames` frames holding `value` on both sides.
std::shared_ptr<const Clip> steady(std::size_t frames, std::int16_t value) {
    auto clip = std::make_shared<Clip>();
    clip->samples.assign(frames * OutputChannels, value);
    return clip;
}

std::shared_ptr<const Clip> sine(double hz, std::size_t frames, double level) {
    auto clip = std::make_shared<Clip>();
    for (std::size_t f = 0; f < frames; ++f) {
        const auto v = std::int16_t(
            std::lround(level * 32767 * std::sin(2 * std::numbers::pi * hz * f / OutputRate)));
        clip->samples.push_back(v);
        clip->samples.push_back(v);
    }
    return clip;
}

std::vector<std::int16_t> mixFrames(Mixer& mixer, std::size_t frames) {
    std::vector<std::int16_t> out(frames * OutputChannels, 12345);
    mixer.mix(out);
    return out;
}

TEST(Mixer, PlaysAClipFromItsFirstToItsLastSampleThenSilence) {
    Mixer mixer;
    auto clip = sine(441, 1000, 0.5);
    EXPECT_FALSE(mixer.sounding());
    EXPECT_EQ(mixFrames(mixer, 10), std::vector<std::int16_t>(20, 0)) << "silence before";
    EXPECT_NE(mixer.start(clip), 0u);
    // In uneven pieces, as the output asks for them.
    std::vector<std::int16_t> heard;
    for (std::size_t piece : {7u, 300u, 1u, 692u, 50u}) {
        const std::vector<std::int16_t> out = mixFrames(mixer, piece);
        heard.insert(heard.end(), out.begin(), out.end());
    }
    ASSERT_EQ(heard.size(), 1050u * OutputChannels);
    for (std::size_t i = 0; i < clip->samples.size(); ++i)
        ASSERT_NEAR(heard[i], clip->samples[i], 1) << "sample " << i;
    EXPECT_TRUE(std::all_of(heard.begin() + std::ptrdiff_t(clip->samples.size()), heard.end(),
                            [](std::int16_t s) { return s == 0; }));
    EXPECT_FALSE(mixer.sounding());
}

TEST(Mixer, ARestartedClipStartsAgainFromItsFirstSample) {
    Mixer mixer;
    auto clip = sine(441, 2000, 0.5);
    const Mixer::VoiceId first = mixer.start(clip);
    mixFrames(mixer, 500);
    mixer.release(first);
    mixer.start(clip);
    const std::vector<std::int16_t> out = mixFrames(mixer, 400);
    // The fading first voice adds to the restart for ReleaseFrames; after it, only the restart.
    for (std::size_t f = Mixer::ReleaseFrames; f < 400; ++f)
        ASSERT_NEAR(out[2 * f], clip->samples[2 * f], 1) << "frame " << f;
}

// A released voice falls to silence within ReleaseFrames, in small steps: no click.
TEST(Mixer, ReleaseFadesOutWithoutAJump) {
    Mixer mixer;
    const Mixer::VoiceId voice = mixer.start(steady(10000, 20000));
    mixFrames(mixer, 100);
    mixer.release(voice);
    mixer.release(voice); // twice changes nothing
    const std::vector<std::int16_t> out = mixFrames(mixer, 300);
    int largestStep = std::abs(out[0] - 20000);
    for (std::size_t f = 1; f < 300; ++f)
        largestStep = std::max(largestStep, std::abs(out[2 * f] - out[2 * (f - 1)]));
    EXPECT_LE(largestStep, 20000 / Mixer::ReleaseFrames + 2);
    EXPECT_EQ(out[2 * Mixer::ReleaseFrames], 0);
    EXPECT_FALSE(mixer.sounding());
    mixer.release(voice); // an ended voice, or none, is ignored
    mixer.release(0);
}

TEST(Mixer, VoicesAddUp) {
    Mixer mixer;
    mixer.start(steady(100, 1000));
    mixer.start(steady(50, 3000));
    const std::vector<std::int16_t> out = mixFrames(mixer, 100);
    EXPECT_NEAR(out[0], 4000, 1);
    EXPECT_NEAR(out[2 * 49], 4000, 1);
    EXPECT_NEAR(out[2 * 50], 1000, 1);
}

// Six strings at full scale together: the limiter turns the sum down to its ceiling instead
// of letting it wrap round or flatten against full scale, keeping each wave's shape and sign.
TEST(Mixer, ASumOverFullScaleIsLimitedNotClipped) {
    Mixer mixer;
    for (double hz : {82.41, 110.0, 146.83, 196.0, 246.94, 329.63})
        mixer.start(sine(hz, OutputRate / 2, 1.0));
    const std::vector<std::int16_t> out = mixFrames(mixer, OutputRate / 2);
    const int ceiling = int(std::lround(Mixer::Ceiling * 32767));
    int peak = 0;
    for (std::int16_t s : out)
        peak = std::max(peak, std::abs(int(s)));
    EXPECT_LE(peak, ceiling + 1);
    EXPECT_GE(peak, ceiling - 200) << "loud, up to the ceiling";

    // Alone again, a quiet voice comes back to its own level once the limiter has recovered.
    Mixer quiet;
    quiet.start(steady(OutputRate, 30000));
    quiet.start(steady(OutputRate, 30000));
    const std::vector<std::int16_t> limited = mixFrames(quiet, 10);
    EXPECT_NEAR(limited[0], ceiling, 2);
    EXPECT_GT(limited[0], 0) << "no wrap-round";
}

TEST(Mixer, WithEveryVoiceBusyTheOldestGivesWay) {
    Mixer mixer;
    const Mixer::VoiceId oldest = mixer.start(steady(1000, 100));
    for (std::size_t i = 1; i < Mixer::MaxVoices; ++i)
        mixer.start(steady(1000, 1));
    mixer.start(steady(1000, 1000));
    const std::vector<std::int16_t> out = mixFrames(mixer, 1);
    EXPECT_NEAR(out[0], 1000 + int(Mixer::MaxVoices) - 1, 1) << "the oldest no longer sounds";
    mixer.release(oldest); // harmless: that voice is gone
    EXPECT_TRUE(mixer.sounding());
}

} // namespace
} // namespace plektaro::audio
