#pragma once

#include <plektaro/core/formats/wav_header.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace plektaro::audio {

// What the program's sound output plays: interleaved left and right 16-bit samples at OutputRate.
inline constexpr int OutputRate = 44'100; // frames per second
inline constexpr int OutputChannels = 2;

// A clip is held in memory, at the output's format, as long as its player lives: a reference
// tone, not a song. A longer sound plays its first MaxClipSeconds (a 16 MiB file of 8-bit mono at
// 8 kHz lasts half an hour, and would take 300 MB at the output's format).
inline constexpr int MaxClipSeconds = 10;

// A sound ready to play: interleaved left and right samples at OutputRate.
struct Clip {
    std::vector<std::int16_t> samples;
    std::size_t frames() const { return samples.size() / OutputChannels; }
};

// A WAV file's sound as a clip, or why it cannot be played (the clip is then null).
struct ClipLoad {
    std::shared_ptr<const Clip> clip;
    std::string problem;
    double fileSeconds = 0; // how long the file's sound lasts; the clip stops at MaxClipSeconds
    bool shortened() const { return fileSeconds > MaxClipSeconds; }
};

// Checks the whole file `bytes` with checkWavHeader, and decodes the samples the check found
// (whole frames only, the first MaxClipSeconds of them) straight into the output's format: mono
// to both sides, other rates by cubic interpolation, everything rounded to 16 bits. Nothing but
// the clip is allocated, so the work and memory follow the clip's length, not the file's. The
// parser that checked is the one that decodes, so a sound plays exactly the bytes that were
// checked.
ClipLoad clipFromWav(std::span<const std::uint8_t> bytes);

// The sample at `at` of one stored sample type, scaled to -1..1 (a floating-point sample may lie
// beyond; one that is not a number, or infinite, is 0).
float sampleValue(const std::uint8_t* at, WavSampleType type);

} // namespace plektaro::audio
