#pragma once

#include <plektaro/core/formats/little_endian.h>

#include <QFile>
#include <QString>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace plektaro::test {

struct Tone {
    double hz = 440.0;
    double seconds = 0.5;
    int rate = 44100;
    int channels = 1;
    int bits = 16;               // 8, 16, 24 or 32
    bool floating = false;       // 32-bit floating-point samples
    bool extensible = false;     // the extensible format chunk, with a PCM or float subformat
    bool infoChunkFirst = false; // a LIST chunk before the format chunk, as some editors write
    double level = 0.5;          // of full scale
};

// The bytes of a WAV file holding a sine tone at `level` of full scale on every channel.
inline QByteArray toneBytes(const Tone& tone) {
    const auto frames = std::uint32_t(tone.seconds * tone.rate);
    const int blockAlign = tone.channels * tone.bits / 8;
    const std::uint32_t dataBytes = frames * std::uint32_t(blockAlign);
    std::vector<std::uint8_t> info;
    if (tone.infoChunkFirst) {
        appendTag(info, "LIST");
        appendU32(info, 10);
        appendTag(info, "INFOabcdef");
    }
    const std::uint16_t code = tone.floating ? 3 : 1;
    const std::uint32_t fmtBytes = tone.extensible ? 40 : 16;
    std::vector<std::uint8_t> bytes;
    appendTag(bytes, "RIFF");
    appendU32(bytes, std::uint32_t(20 + fmtBytes + info.size()) + dataBytes);
    appendTag(bytes, "WAVE");
    bytes.insert(bytes.end(), info.begin(), info.end());
    appendTag(bytes, "fmt ");
    appendU32(bytes, fmtBytes);
    appendU16(bytes, tone.extensible ? 0xFFFE : code);
    appendU16(bytes, std::uint16_t(tone.channels));
    appendU32(bytes, std::uint32_t(tone.rate));
    appendU32(bytes, std::uint32_t(tone.rate * blockAlign));
    appendU16(bytes, std::uint16_t(blockAlign));
    appendU16(bytes, std::uint16_t(tone.bits));
    if (tone.extensible) {
        appendU16(bytes, 22);                         // extension size
        appendU16(bytes, std::uint16_t(tone.bits));   // valid bits
        appendU32(bytes, tone.channels == 2 ? 3 : 4); // speaker positions
        appendU16(bytes, code); // the subformat GUID: its code, then the fixed tail
        for (std::uint8_t byte :
             {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
            bytes.push_back(byte);
    }
    appendTag(bytes, "data");
    appendU32(bytes, dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double value = tone.level * std::sin(2 * std::numbers::pi * tone.hz * i / tone.rate);
        for (int c = 0; c < tone.channels; ++c) {
            if (tone.floating)
                appendU32(bytes, std::bit_cast<std::uint32_t>(float(value)));
            else if (tone.bits == 8)
                appendLittleEndian(bytes, std::uint32_t(std::lround(128 + value * 127)), 1);
            else
                appendLittleEndian(
                    bytes, std::uint32_t(std::lround(value * ((1 << (tone.bits - 2)) * 2.0 - 1))),
                    tone.bits / 8);
        }
    }
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline bool writeTone(const QString& path, const Tone& tone) {
    return writeFile(path, toneBytes(tone));
}

} // namespace plektaro::test
