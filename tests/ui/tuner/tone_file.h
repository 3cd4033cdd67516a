#pragma once

#include <QFile>
#include <QString>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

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
    QByteArray bytes;
    const auto put = [&bytes](std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            bytes.append(char(v >> (8 * i)));
    };
    const QByteArray info =
        tone.infoChunkFirst ? QByteArray("LIST\x0a\0\0\0INFOabcdef", 18) : QByteArray();
    const std::uint32_t code = tone.floating ? 3 : 1;
    const std::uint32_t fmtBytes = tone.extensible ? 40 : 16;
    bytes.append("RIFF");
    put(std::uint32_t(20 + fmtBytes + info.size()) + dataBytes, 4);
    bytes.append("WAVE");
    bytes.append(info);
    bytes.append("fmt ");
    put(fmtBytes, 4);
    put(tone.extensible ? 0xFFFE : code, 2);
    put(std::uint32_t(tone.channels), 2);
    put(std::uint32_t(tone.rate), 4);
    put(std::uint32_t(tone.rate * blockAlign), 4);
    put(std::uint32_t(blockAlign), 2);
    put(std::uint32_t(tone.bits), 2);
    if (tone.extensible) {
        put(22, 2);                         // extension size
        put(std::uint32_t(tone.bits), 2);   // valid bits
        put(tone.channels == 2 ? 3 : 4, 4); // speaker positions
        put(code, 2);                       // the subformat GUID: its code, then the fixed tail
        bytes.append(QByteArray::fromHex("000000001000800000aa00389b71"));
    }
    bytes.append("data");
    put(dataBytes, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double value = tone.level * std::sin(2 * std::numbers::pi * tone.hz * i / tone.rate);
        for (int c = 0; c < tone.channels; ++c) {
            if (tone.floating)
                put(std::bit_cast<std::uint32_t>(float(value)), 4);
            else if (tone.bits == 8)
                put(std::uint32_t(std::lround(128 + value * 127)), 1);
            else
                put(std::uint32_t(std::lround(value * ((1 << (tone.bits - 2)) * 2.0 - 1))),
                    tone.bits / 8);
        }
    }
    return bytes;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline bool writeTone(const QString& path, const Tone& tone) {
    return writeFile(path, toneBytes(tone));
}

} // namespace plektaro::test
