#pragma once

#include <plektaro/core/formats/reason_table.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace plektaro {

// Why a WAV file's header makes it unfit to play, or None. A string sound must be RIFF/WAVE with
// one "fmt " chunk describing integer PCM of 8, 16, 24 or 32 bits or 32-bit floating point
// (plainly, or in the extensible form with one of those two subformats), 1 or 2 channels, a
// sample rate between MinWavSampleRate and MaxWavSampleRate, and, after it, a non-empty "data"
// chunk of whole samples that lies wholly inside the file.
enum class WavProblem {
    None,
    TooShort,
    NotRiff,
    NotWave,
    RiffSizeBeyondFile,
    ChunkBeyondRiff,
    HeaderTooLong,
    FormatChunkTooShort,
    NotPcm,
    ExtensionTooShort,
    ChannelCount,
    SampleRate,
    BitsPerSample,
    BlockAlign,
    ByteRate,
    DataBeforeFormat,
    NoFormatChunk,
    NoDataChunk,
    EmptyData,
    PartialSample,
    DataBeyondFile,
};

struct WavProblemRow {
    WavProblem problem;
    std::string_view reason; // completes "cannot play sound: ..."
};

// clang-format off
inline constexpr std::array<WavProblemRow, 21> WavProblems{{
    {WavProblem::None,                "no problem"},
    {WavProblem::TooShort,            "too short for a WAV header"},
    {WavProblem::NotRiff,             "not a RIFF file"},
    {WavProblem::NotWave,             "a RIFF file, but not WAVE"},
    {WavProblem::RiffSizeBeyondFile,  "the RIFF size claims more bytes than the file holds"},
    {WavProblem::ChunkBeyondRiff,     "a chunk runs past the end of the RIFF data"},
    {WavProblem::HeaderTooLong,       "the chunks before the sound data are too long"},
    {WavProblem::FormatChunkTooShort, "the format chunk is too short"},
    {WavProblem::NotPcm,              "not PCM or floating-point sound"},
    {WavProblem::ExtensionTooShort,   "the extensible format chunk is too short"},
    {WavProblem::ChannelCount,        "not mono or stereo"},
    {WavProblem::SampleRate,          "the sample rate is out of range"},
    {WavProblem::BitsPerSample,       "not 8, 16, 24 or 32-bit PCM, nor 32-bit floating point"},
    {WavProblem::BlockAlign,          "the block size does not match channels and bits"},
    {WavProblem::ByteRate,            "the byte rate does not match the sample rate"},
    {WavProblem::DataBeforeFormat,    "the sound data comes before the format chunk"},
    {WavProblem::NoFormatChunk,       "no format chunk"},
    {WavProblem::NoDataChunk,         "no data chunk"},
    {WavProblem::EmptyData,           "the data chunk holds no whole sample"},
    {WavProblem::PartialSample,       "the data chunk ends inside a sample"},
    {WavProblem::DataBeyondFile,      "the data chunk claims more bytes than the file holds"},
}};
// clang-format on

static_assert(oneRowPerProblem(WavProblems, WavProblem::DataBeyondFile));

constexpr std::string_view reasonOf(WavProblem problem) {
    return WavProblems[static_cast<std::size_t>(problem)].reason;
}

inline constexpr std::uint32_t MinWavSampleRate = 8'000;   // Hz
inline constexpr std::uint32_t MaxWavSampleRate = 192'000; // Hz

// How one sample is stored: unsigned 8-bit, signed little-endian 16, 24 or 32-bit integers, or
// 32-bit IEEE floating point.
enum class WavSampleType { Unsigned8, Signed16, Signed24, Signed32, Float32 };

// The sound a valid header describes. Offsets and sizes in bytes from the start of the file.
struct WavFormat {
    int channels = 0;
    std::uint32_t sampleRate = 0; // frames per second
    int bitsPerSample = 0;
    WavSampleType sampleType = WavSampleType::Signed16;
    std::uint64_t dataOffset = 0; // first byte of the samples
    std::uint64_t dataBytes = 0;
};

struct WavCheck {
    WavProblem problem = WavProblem::None;
    WavFormat format; // meaningful only when problem is None
    bool ok() const { return problem == WavProblem::None; }
};

// Checks the header of a file of `fileSize` bytes whose first bytes are `head` (the whole file,
// or a prefix of it). Every chunk header up to and including the data chunk's must lie within
// `head`; otherwise the answer is HeaderTooLong. Chunk sizes are trusted only as far as the file
// and the RIFF size bear them out, so any bytes at all give an answer without reading out of
// bounds.
WavCheck checkWavHeader(std::span<const std::uint8_t> head, std::uint64_t fileSize);

} // namespace plektaro
