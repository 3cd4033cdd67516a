#include "audio/pcm.h"

#include "core/formats/little_endian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace plektaro::audio {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A plain integer PCM file of the given samples (already stored, little-endian).
Bytes wavOf(const Bytes& samples, int channels, std::uint32_t rate, int bits) {
    Bytes b;
    appendTag(b, "RIFF");
    appendU32(b, std::uint32_t(36 + samples.size()));
    appendTag(b, "WAVE");
    appendTag(b, "fmt ");
    appendU32(b, 16);
    appendU16(b, 1);
    appendU16(b, std::uint16_t(channels));
    appendU32(b, rate);
    appendU32(b, rate * std::uint32_t(channels * bits / 8));
    appendU16(b, std::uint16_t(channels * bits / 8));
    appendU16(b, std::uint16_t(bits));
    appendTag(b, "data");
    appendU32(b, std::uint32_t(samples.size()));
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

TEST(SampleValue, ScalesEveryStoredTypeToPlusMinusOne) {
    struct Known {
        Bytes stored;
        WavSampleType type;
        float value;
    };
    // clang-format off
    const Known cases[] = {
        {{0x80},                   WavSampleType::Unsigned8, 0.0f},
        {{0x00},                   WavSampleType::Unsigned8, -1.0f},
        {{0xC0},                   WavSampleType::Unsigned8, 0.5f},
        {{0x00, 0x80},             WavSampleType::Signed16,  -1.0f},
        {{0x00, 0x40},             WavSampleType::Signed16,  0.5f},
        {{0xFF, 0xFF},             WavSampleType::Signed16,  -1.0f / 32768},
        {{0x00, 0x00, 0xC0},       WavSampleType::Signed24,  -0.5f},
        {{0xFF, 0xFF, 0x7F},       WavSampleType::Signed24,  8388607.0f / 8388608},
        {{0x00, 0x00, 0x00, 0x80}, WavSampleType::Signed32,  -1.0f},
        {{0x00, 0x00, 0x00, 0x40}, WavSampleType::Signed32,  0.5f},
        {{0x00, 0x00, 0x40, 0xBF}, WavSampleType::Float32,   -0.75f},
        {{0x00, 0x00, 0xC0, 0x7F}, WavSampleType::Float32,   0.0f}, // NaN: silence
        {{0x00, 0x00, 0x80, 0x7F}, WavSampleType::Float32,   0.0f}, // infinity: silence
    };
    // clang-format on
    for (const Known& k : cases) {
        SCOPED_TRACE(&k - cases);
        EXPECT_FLOAT_EQ(sampleValue(k.stored.data(), k.type), k.value);
    }
}

TEST(ClipFromWav, MonoAtTheOutputRateIsCopiedToBothSidesSampleForSample) {
    const Bytes file = wavOf({0x00, 0x40, 0xFF, 0xFF, 0x00, 0x80, 0x10, 0x00}, 1, 44100, 16);
    const ClipLoad load = clipFromWav(file);
    ASSERT_NE(load.clip, nullptr) << load.problem;
    EXPECT_EQ(load.clip->samples,
              (std::vector<std::int16_t>{16384, 16384, -1, -1, -32767, -32767, 16, 16}));
}

TEST(ClipFromWav, StereoKeepsItsSidesApart) {
    const Bytes file = wavOf({0xC0, 0x40, 0x80, 0x80}, 2, 44100, 8);
    const ClipLoad load = clipFromWav(file);
    ASSERT_NE(load.clip, nullptr) << load.problem;
    EXPECT_EQ(load.clip->samples, (std::vector<std::int16_t>{16384, -16384, 0, 0}));
}

// A tone at another rate keeps its length in seconds and its pitch.
TEST(ClipFromWav, OtherRatesAreConvertedKeepingLengthAndPitch) {
    for (std::uint32_t rate : {8000u, 22050u, 48000u, 96000u}) {
        SCOPED_TRACE(rate);
        constexpr double Hz = 441.0;
        Bytes samples;
        for (std::uint32_t i = 0; i < rate; ++i) // one second
            appendU16(samples, std::uint16_t(std::lround(
                                   16000 * std::sin(2 * std::numbers::pi * Hz * i / rate))));
        const ClipLoad load = clipFromWav(wavOf(samples, 1, rate, 16));
        ASSERT_NE(load.clip, nullptr) << load.problem;
        EXPECT_NEAR(double(load.clip->frames()), OutputRate, 1.0);
        int upward = 0;
        int peak = 0;
        for (std::size_t f = 1; f < load.clip->frames(); ++f) {
            upward += load.clip->samples[2 * (f - 1)] < 0 && load.clip->samples[2 * f] >= 0;
            peak = std::max(peak, int(std::abs(load.clip->samples[2 * f])));
        }
        EXPECT_NEAR(upward, Hz, 1.0);
        EXPECT_NEAR(peak, 16000 * 32767.0 / 32768, 16000 * 0.02);
    }
}

TEST(ClipFromWav, RefusesWhatTheHeaderCheckRefusesAndOverlongSounds) {
    Bytes cut = wavOf({0, 0, 0, 0}, 1, 44100, 16);
    cut.resize(30);
    EXPECT_EQ(clipFromWav(cut).problem, reasonOf(WavProblem::RiffSizeBeyondFile));
    EXPECT_EQ(clipFromWav(cut).clip, nullptr);

    const std::uint32_t rate = 8000;
    const Bytes longest = wavOf(Bytes(std::size_t(MaxClipSeconds) * rate, 0x80), 1, rate, 8);
    EXPECT_NE(clipFromWav(longest).clip, nullptr);
    const Bytes tooLong = wavOf(Bytes(std::size_t(MaxClipSeconds) * rate + 1, 0x80), 1, rate, 8);
    EXPECT_EQ(clipFromWav(tooLong).clip, nullptr);
    EXPECT_EQ(clipFromWav(tooLong).problem, "longer than 120 seconds");
}

} // namespace
} // namespace plektaro::audio
