#include <plektaro/core/formats/wav_header.h>

#include <plektaro/core/formats/little_endian.h>

#include <array>

namespace plektaro {

namespace {

constexpr std::uint64_t RiffHeaderBytes = 12;       // "RIFF", size, "WAVE"
constexpr std::uint64_t ChunkHeaderBytes = 8;       // id, size
constexpr std::uint64_t PcmFormatBytes = 16;        // the fields of a PCM "fmt " chunk
constexpr std::uint64_t ExtensibleFormatBytes = 40; // those, the extension's size and 22 bytes
constexpr std::uint16_t PcmFormatCode = 1;
constexpr std::uint16_t FloatFormatCode = 3;
constexpr std::uint16_t ExtensibleFormatCode = 0xFFFE;
constexpr std::uint16_t ExtensionBytes = 22;
// The extensible form names its subformat by a GUID whose first two bytes are the plain format
// code; the other fourteen are the same for PCM and floating point.
constexpr std::array<std::uint8_t, 14> SubformatGuidTail{0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool idIs(std::span<const std::uint8_t> bytes, std::uint64_t at, std::string_view id) {
    for (std::size_t i = 0; i < id.size(); ++i)
        if (bytes[at + i] != std::uint8_t(id[i]))
            return false;
    return true;
}

// The stored sample type for a plain format code and a sample width, if it is one we play.
bool sampleTypeOf(std::uint16_t code, std::uint16_t bits, WavSampleType& type) {
    if (code == FloatFormatCode) {
        type = WavSampleType::Float32;
        return bits == 32;
    }
    struct PcmWidth {
        std::uint16_t bits;
        WavSampleType type;
    };
    constexpr std::array<PcmWidth, 4> PcmWidths{
        {
         {8, WavSampleType::Unsigned8},
         {16, WavSampleType::Signed16},
         {24, WavSampleType::Signed24},
         {32, WavSampleType::Signed32},
         }
    };
    for (const PcmWidth& w : PcmWidths)
        if (w.bits == bits) {
            type = w.type;
            return true;
        }
    return false;
}

// The plain format code of an extensible chunk's subformat, or 0 when it is none we know. The
// caller has checked that all ExtensibleFormatBytes of the chunk lie within `head`.
std::uint16_t subformatOf(std::span<const std::uint8_t> head, std::uint64_t at) {
    const std::uint16_t validBits = readU16(head, at + 18);
    const std::uint16_t code = readU16(head, at + 24);
    if (validBits == 0 || validBits > readU16(head, at + 14))
        return 0;
    for (std::size_t i = 0; i < SubformatGuidTail.size(); ++i)
        if (head[at + 26 + i] != SubformatGuidTail[i])
            return 0;
    return code == PcmFormatCode || code == FloatFormatCode ? code : 0;
}

// Reads the fields of a "fmt " chunk of `size` bytes starting at `at`; the caller has checked
// that its first PcmFormatBytes lie within `head`.
WavProblem readFormat(std::span<const std::uint8_t> head, std::uint64_t at, std::uint64_t size,
                      WavFormat& format) {
    std::uint16_t code = readU16(head, at);
    const std::uint16_t channels = readU16(head, at + 2);
    const std::uint32_t sampleRate = readU32(head, at + 4);
    const std::uint32_t byteRate = readU32(head, at + 8);
    const std::uint16_t blockAlign = readU16(head, at + 12);
    const std::uint16_t bits = readU16(head, at + 14);
    if (code == ExtensibleFormatCode) {
        if (size < ExtensibleFormatBytes)
            return WavProblem::ExtensionTooShort;
        if (at + ExtensibleFormatBytes > head.size())
            return WavProblem::HeaderTooLong;
        if (readU16(head, at + 16) < ExtensionBytes)
            return WavProblem::ExtensionTooShort;
        code = subformatOf(head, at);
    }
    if (code != PcmFormatCode && code != FloatFormatCode)
        return WavProblem::NotPcm;
    if (channels < 1 || channels > 2)
        return WavProblem::ChannelCount;
    if (sampleRate < MinWavSampleRate || sampleRate > MaxWavSampleRate)
        return WavProblem::SampleRate;
    if (!sampleTypeOf(code, bits, format.sampleType))
        return WavProblem::BitsPerSample;
    if (blockAlign != channels * bits / 8)
        return WavProblem::BlockAlign;
    if (byteRate != std::uint64_t(sampleRate) * blockAlign)
        return WavProblem::ByteRate;
    format.channels = channels;
    format.sampleRate = sampleRate;
    format.bitsPerSample = bits;
    return WavProblem::None;
}

WavCheck failed(WavProblem problem) {
    return {problem, {}};
}

} // namespace

WavCheck checkWavHeader(std::span<const std::uint8_t> head, std::uint64_t fileSize) {
    if (head.size() > fileSize)
        head = head.first(fileSize);
    if (head.size() < RiffHeaderBytes)
        return failed(fileSize < RiffHeaderBytes ? WavProblem::TooShort
                                                 : WavProblem::HeaderTooLong);
    if (!idIs(head, 0, "RIFF"))
        return failed(WavProblem::NotRiff);
    if (!idIs(head, 8, "WAVE"))
        return failed(WavProblem::NotWave);
    const std::uint64_t riffEnd = ChunkHeaderBytes + readU32(head, 4);
    if (riffEnd > fileSize)
        return failed(WavProblem::RiffSizeBeyondFile);

    WavFormat format;
    bool haveFormat = false;
    // Each chunk: id, size, body, and a pad byte after an odd-sized body.
    for (std::uint64_t at = RiffHeaderBytes; at + ChunkHeaderBytes <= riffEnd;) {
        if (at + ChunkHeaderBytes > head.size())
            return failed(WavProblem::HeaderTooLong);
        const std::uint64_t body = at + ChunkHeaderBytes;
        const std::uint64_t size = readU32(head, at + 4);
        const bool isData = idIs(head, at, "data");
        if (body + size > riffEnd)
            return failed(isData ? WavProblem::DataBeyondFile : WavProblem::ChunkBeyondRiff);
        if (idIs(head, at, "fmt ") && !haveFormat) {
            if (size < PcmFormatBytes)
                return failed(WavProblem::FormatChunkTooShort);
            if (body + PcmFormatBytes > head.size())
                return failed(WavProblem::HeaderTooLong);
            if (const WavProblem p = readFormat(head, body, size, format); p != WavProblem::None)
                return failed(p);
            haveFormat = true;
        } else if (isData) {
            if (!haveFormat)
                return failed(WavProblem::DataBeforeFormat);
            if (size < std::uint64_t(format.channels * format.bitsPerSample / 8))
                return failed(WavProblem::EmptyData);
            // A data chunk that ends inside a sample was cut short or written wrongly.
            if (size % std::uint64_t(format.bitsPerSample / 8) != 0)
                return failed(WavProblem::PartialSample);
            format.dataOffset = body;
            format.dataBytes = size;
            return {WavProblem::None, format};
        }
        at = body + size + (size & 1);
    }
    return failed(haveFormat ? WavProblem::NoDataChunk : WavProblem::NoFormatChunk);
}

} // namespace plektaro
