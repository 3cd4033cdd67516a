#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace plektaro {

inline constexpr std::size_t WavHeaderSize = 44;

// A complete WAV file: the canonical 44-byte RIFF/WAVE header (PCM, mono, 16 bits at
// `sampleRate`) followed by the samples, everything little-endian.
std::vector<std::uint8_t> wavFileBytes(std::span<const std::int16_t> samples, int sampleRate);

// Writes wavFileBytes to `path`; throws std::runtime_error when the file cannot be written.
void writeWavFile(const std::filesystem::path& path, std::span<const std::int16_t> samples,
                  int sampleRate);

} // namespace plektaro
