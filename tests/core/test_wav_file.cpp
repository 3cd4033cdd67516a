/*
 * Compares the bytes of a small WAV file with a list written out by hand, and checks that an
 * unwritable path and a zero sample rate are reported by different exceptions.
 */
#include <plektaro/core/formats/wav_file.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <vector>

namespace plektaro {
namespace {

TEST(WavFile, WritesTheCanonicalHeaderAndSamplesLittleEndian) {
    // Chosen to expose sign and byte order: -2 must come out as FE FF and 0x1234 as 34 12. Three
    // samples make 6 data bytes, hence the RIFF size of 36 + 6 = 42.
    const std::array<std::int16_t, 3> samples{1, -2, 0x1234};
    // clang-format off
    const std::vector<std::uint8_t> expected{
        'R', 'I', 'F', 'F', 42, 0, 0, 0,          // RIFF size: 36 + data
        'W', 'A', 'V', 'E',
        'f', 'm', 't', ' ', 16, 0, 0, 0,          // format chunk of 16 bytes
        1, 0,                                     // PCM
        1, 0,                                     // mono
        0x44, 0xAC, 0, 0,                         // 44100 samples per second
        0x88, 0x58, 0x01, 0,                      // 88200 bytes per second
        2, 0,                                     // bytes per frame
        16, 0,                                    // bits per sample
        'd', 'a', 't', 'a', 6, 0, 0, 0,
        0x01, 0x00, 0xFE, 0xFF, 0x34, 0x12,
    };
    // clang-format on
    EXPECT_EQ(wavFileBytes(samples, 44100), expected);
    // 44 header bytes and 6 of samples.
    EXPECT_EQ(expected.size(), WavHeaderSize + 2 * samples.size());
}

TEST(WavFile, ReportsAFileItCannotWrite) {
    const std::array<std::int16_t, 1> samples{0};
    // The parent folder does not exist, so the file cannot be opened for writing.
    const auto path = std::filesystem::temp_directory_path() / "no-such-folder-plektaro" / "x.wav";
    EXPECT_THROW(writeWavFile(path, samples, 44100), std::runtime_error);
    EXPECT_THROW(wavFileBytes(samples, 0), std::invalid_argument);
}

} // namespace
} // namespace plektaro
