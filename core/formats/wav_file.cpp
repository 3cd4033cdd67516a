/*
 * Builds a whole WAV file in memory, then writes it out in one go. The header carries sizes that
 * depend on the sample count, so the count is checked and the data size computed before the first
 * byte is appended. The append order is the file layout itself.
 */
#include <plektaro/core/formats/wav_file.h>

#include <plektaro/core/formats/little_endian.h>

#include <fstream>
#include <limits>
#include <stdexcept>

namespace plektaro {
namespace {

constexpr std::uint16_t PcmFormat = 1;
constexpr std::uint16_t MonoChannels = 1;
constexpr std::uint16_t BitsPerSample = 16;
constexpr std::uint32_t FormatChunkSize = 16;
constexpr std::uint16_t BytesPerFrame = MonoChannels * BitsPerSample / 8;

} // namespace

std::vector<std::uint8_t> wavFileBytes(std::span<const std::int16_t> samples, int sampleRate) {
    constexpr std::size_t headerAfterRiffSize = WavHeaderSize - 8;
    // Keeps header plus data within the 32-bit size fields: at most (4294967295 - 44) / 2 =
    // 2147483625 samples.
    if (sampleRate <= 0 ||
        samples.size() >
            (std::numeric_limits<std::uint32_t>::max() - WavHeaderSize) / BytesPerFrame)
        throw std::invalid_argument("wavFileBytes: bad sample rate or too many samples");
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * BytesPerFrame);
    const auto rate = static_cast<std::uint32_t>(sampleRate);

    std::vector<std::uint8_t> bytes;
    bytes.reserve(WavHeaderSize + dataSize);
    appendTag(bytes, "RIFF");
    // Counts what follows this field: 1000 samples give 36 + 2000 = 2036.
    appendU32(bytes, static_cast<std::uint32_t>(headerAfterRiffSize) + dataSize);
    appendTag(bytes, "WAVE");
    appendTag(bytes, "fmt ");
    appendU32(bytes, FormatChunkSize);
    appendU16(bytes, PcmFormat);
    appendU16(bytes, MonoChannels);
    appendU32(bytes, rate);
    // Can't overflow, as twice the largest int still fits in 32 bits.
    appendU32(bytes, rate * BytesPerFrame); // bytes per second
    appendU16(bytes, BytesPerFrame);        // block align
    appendU16(bytes, BitsPerSample);
    appendTag(bytes, "data");
    appendU32(bytes, dataSize);
    // The cast keeps the bit pattern, so -1 is stored as FF FF.
    for (std::int16_t s : samples)
        appendU16(bytes, static_cast<std::uint16_t>(s));
    return bytes;
}

void writeWavFile(const std::filesystem::path& path, std::span<const std::int16_t> samples,
                  int sampleRate) {
    // Built before the file is opened, so bad arguments throw without truncating an existing file.
    const std::vector<std::uint8_t> bytes = wavFileBytes(samples, sampleRate);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so the test below catches late write errors as well as a
    // failed open.
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace plektaro
