/*
 * Builds small WAV files in memory and checks how they are decoded, first one stored sample at a
 * time and then as whole stereo clips. A header writer puts 44 bytes in front of raw sample bytes,
 * and the clip tests pass its result to clipFromWav. A successful load is read as interleaved
 * 16-bit left and right values at OutputRate, so frame f lies at 2 * f and 2 * f + 1. A refused
 * file gives a null clip and a reason.
 */
#include <plektaro/audio/pcm.h>

#include <plektaro/core/formats/little_endian.h>

#include <gtest/gtest.h>

#include <algorithm>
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
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36, plus the samples.
    appendU32(b, std::uint32_t(36 + samples.size()));
    appendTag(b, "WAVE");
    appendTag(b, "fmt ");
    appendU32(b, 16);
    // Format 1 is integer PCM. It lands at byte 20, where the float test below overwrites it.
    appendU16(b, 1);
    appendU16(b, std::uint16_t(channels));
    appendU32(b, rate);
    // Bytes per second, then bytes per frame: 16-bit mono at 44100 Hz gives 88200 and 2.
    appendU32(b, rate * std::uint32_t(channels * bits / 8));
    appendU16(b, std::uint16_t(channels * bits / 8));
    appendU16(b, std::uint16_t(bits));
    appendTag(b, "data");
    appendU32(b, std::uint32_t(samples.size()));
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

// Signed types divide by their negative full scale, so -1 is reached exactly and +1 never is.
// Unsigned 8-bit is centred on 0x80: 0xC0 gives (192 - 128) / 128 = 0.5.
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
    // Output values are the scaled sample times 32767, rounded: 0x4000 is 0.5, so 16383.5 becomes
    // 16384, and -32768 becomes -32767.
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
        // The cast to uint16_t wraps negative values modulo 65536, which yields their two's
        // complement bytes.
        for (std::uint32_t i = 0; i < rate; ++i) // one second
            appendU16(samples, std::uint16_t(std::lround(
                                   16000 * std::sin(2 * std::numbers::pi * Hz * i / rate))));
        const ClipLoad load = clipFromWav(wavOf(samples, 1, rate, 16));
        ASSERT_NE(load.clip, nullptr) << load.problem;
        EXPECT_NEAR(double(load.clip->frames()), OutputRate, 1.0);
        int upward = 0;
        int peak = 0;
        // Counts rises through zero on the left side, one per period, so a second of 441 Hz gives
        // about 441. The peak may fall 2% short, since converted frames need not land on a crest.
        for (std::size_t f = 1; f < load.clip->frames(); ++f) {
            upward += load.clip->samples[2 * (f - 1)] < 0 && load.clip->samples[2 * f] >= 0;
            peak = std::max(peak, int(std::abs(load.clip->samples[2 * f])));
        }
        EXPECT_NEAR(upward, Hz, 1.0);
        EXPECT_NEAR(peak, 16000 * 32767.0 / 32768, 16000 * 0.02);
    }
}

TEST(ClipFromWav, RefusesWhatTheHeaderCheckRefuses) {
    Bytes cut = wavOf({0, 0, 0, 0}, 1, 44100, 16);
    // The header still announces 40 bytes after its first 8, but only 30 bytes remain in all.
    cut.resize(30);
    EXPECT_EQ(clipFromWav(cut).problem, reasonOf(WavProblem::RiffSizeBeyondFile));
    EXPECT_EQ(clipFromWav(cut).clip, nullptr);
}

// However long the file, the clip holds its first MaxClipSeconds, and says how long it was.
TEST(ClipFromWav, ALongSoundIsCutToItsFirstSeconds) {
    struct Case {
        std::uint32_t rate;
        std::size_t seconds;
        bool shortened;
    };
    // The first case lasts exactly the limit and must not count as shortened; one second more
    // must.
    for (const Case& c : {
             Case{8000,   MaxClipSeconds,     false},
             Case{8000,   MaxClipSeconds + 1, true },
             Case{192000, 80,                 true },
             Case{44100,  30,                 true }
    }) {
        SCOPED_TRACE(::testing::Message() << c.seconds << " s at " << c.rate << " Hz");
        Bytes samples(c.seconds * c.rate, 0xC0); // half scale, 8 bits
        const std::size_t kept = std::size_t(MaxClipSeconds) * c.rate;
        // Marks the end of the kept part, 8 samples at 8000 Hz. Every case must last at least
        // MaxClipSeconds, or this would write past the buffer.
        std::fill(samples.begin() + std::ptrdiff_t(kept - c.rate / 1000),
                  samples.begin() + std::ptrdiff_t(kept),
                  0x40); // the last millisecond kept, below zero
        const ClipLoad load = clipFromWav(wavOf(samples, 1, c.rate, 8));
        ASSERT_NE(load.clip, nullptr) << load.problem;
        EXPECT_EQ(load.shortened(), c.shortened);
        EXPECT_DOUBLE_EQ(load.fileSeconds, double(c.seconds));
        EXPECT_NEAR(double(load.clip->frames()), double(MaxClipSeconds) * OutputRate, 1.0);
        // Looks at the last 20 frames. Only the marked millisecond is negative, so a clip that
        // stopped clearly earlier would show nothing below zero here.
        EXPECT_LT(*std::min_element(load.clip->samples.end() - 40, load.clip->samples.end()), 0)
            << "the last kept frame is near the end";
    }
}

// Float samples far beyond full scale, even the largest finite ones, stay sound at another rate:
// full scale, never NaN (which the output would turn into silence).
TEST(ClipFromWav, HugeFloatSamplesAreClampedBeforeInterpolation) {
    // Neighbours of opposite sign differ by twice FLT_MAX, which overflows a float to infinity
    // unless they are clamped first.
    Bytes samples;
    for (int i = 0; i < 4800; ++i)
        appendU32(samples, i % 2 ? 0x7F7FFFFFu : 0xFF7FFFFFu); // +-FLT_MAX
    Bytes file = wavOf(samples, 1, 48000, 32);
    file[20] = 3; // floating point
    const ClipLoad load = clipFromWav(file);
    ASSERT_NE(load.clip, nullptr) << load.problem;
    // Interpolating between alternating signs passes near zero at times, so just over half of the
    // values need to be loud.
    int loud = 0;
    for (std::int16_t s : load.clip->samples)
        loud += std::abs(int(s)) > 16000;
    EXPECT_GT(loud, int(load.clip->samples.size()) / 2);
}

} // namespace
} // namespace plektaro::audio
