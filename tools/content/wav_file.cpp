/*
 * Turns 16-bit mono samples into a complete RIFF/WAVE image in memory and stores it on disk.
 * wavFileBytes checks its input, settles the size fields, then appends header and samples in file
 * order through LittleEndianWriter. writeWavFile finishes that image before it opens the target,
 * so rejected input leaves an existing file untouched.
 */
#include "tools/content/wav_file.h"

#include <fstream>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace plektaro::content {
namespace {

constexpr std::uint16_t PcmFormat = 1;
constexpr std::uint16_t MonoChannels = 1;
constexpr std::uint16_t BitsPerSample = 16;
constexpr std::uint32_t FormatChunkSize = 16;
constexpr std::uint16_t BytesPerFrame = MonoChannels * BitsPerSample / 8;

// Appends to a vector it only refers to, so the vector must outlive it. Shifts pick the bytes,
// which makes the output independent of the host's byte order.
class LittleEndianWriter {
public:
    explicit LittleEndianWriter(std::vector<std::uint8_t>& bytes)
        : bytes_(bytes) {}
    void tag(std::string_view fourLetters) {
        bytes_.insert(bytes_.end(), fourLetters.begin(), fourLetters.end());
    }
    void u16(std::uint16_t v) {
        bytes_.push_back(static_cast<std::uint8_t>(v & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    // Low half first: 44100 (0x0000AC44) becomes 44 AC 00 00.
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v & 0xFFFF));
        u16(static_cast<std::uint16_t>(v >> 16));
    }

private:
    std::vector<std::uint8_t>& bytes_;
};

} // namespace

std::vector<std::uint8_t> wavFileBytes(std::span<const std::int16_t> samples, int sampleRate) {
    // The RIFF size field doesn't count its own four bytes or the tag before it.
    constexpr std::size_t headerAfterRiffSize = WavHeaderSize - 8;
    // This bound keeps header plus data within 32 bits, so the casts and sums below can't wrap. An
    // empty span passes and yields a header alone.
    if (sampleRate <= 0 ||
        samples.size() >
            (std::numeric_limits<std::uint32_t>::max() - WavHeaderSize) / BytesPerFrame)
        throw std::invalid_argument("wavFileBytes: bad sample rate or too many samples");
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * BytesPerFrame);
    const auto rate = static_cast<std::uint32_t>(sampleRate);

    std::vector<std::uint8_t> bytes;
    bytes.reserve(WavHeaderSize + dataSize);
    LittleEndianWriter out(bytes);
    out.tag("RIFF");
    out.u32(static_cast<std::uint32_t>(headerAfterRiffSize) + dataSize);
    out.tag("WAVE");
    out.tag("fmt ");
    out.u32(FormatChunkSize);
    out.u16(PcmFormat);
    out.u16(MonoChannels);
    out.u32(rate);
    out.u32(rate * BytesPerFrame); // bytes per second
    out.u16(BytesPerFrame);        // block align
    out.u16(BitsPerSample);
    out.tag("data");
    out.u32(dataSize);
    for (std::int16_t s : samples)
        out.u16(static_cast<std::uint16_t>(s));
    return bytes;
}

void writeWavFile(const std::filesystem::path& path, std::span<const std::int16_t> samples,
                  int sampleRate) {
    const std::vector<std::uint8_t> bytes = wavFileBytes(samples, sampleRate);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check below also catches errors that surface late, as
    // well as a failed open.
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace plektaro::content
