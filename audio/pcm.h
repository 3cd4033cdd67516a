#pragma once

#include "core/formats/wav_header.h"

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

// A clip is held in memory, at the output's rate, as long as its player lives: longer sounds are
// refused rather than taking hundreds of megabytes (a 16 MiB file of 8-bit mono at 8 kHz lasts
// half an hour).
inline constexpr int MaxClipSeconds = 120;

// A sound ready to play: interleaved left and right samples at OutputRate.
struct Clip {
    std::vector<std::int16_t> samples;
    std::size_t frames() const { return samples.size() / OutputChannels; }
};

// A WAV file's sound as a clip, or why it cannot be played (the clip is then null).
struct ClipLoad {
    std::shared_ptr<const Clip> clip;
    std::string problem;
};

// Checks the whole file `bytes` with checkWavHeader, decodes the samples the check found (whole
// frames only) and converts them once to the output's format: mono to both sides, other rates
// by cubic interpolation, everything rounded to 16 bits. The parser that checked is the one
// that decodes, so a sound plays exactly the bytes that were checked.
ClipLoad clipFromWav(std::span<const std::uint8_t> bytes);

// The sample at `at` of one stored sample type, scaled to -1..1.
float sampleValue(const std::uint8_t* at, WavSampleType type);

} // namespace plektaro::audio
