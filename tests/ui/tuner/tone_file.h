#pragma once

#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace plektaro::test {

struct Tone {
    double hz = 440.0;
    double seconds = 0.5;
    int rate = 44100;
    int channels = 1;
    int bits = 16;               // 8 or 16
    bool infoChunkFirst = false; // a LIST chunk before the format chunk, as some editors write
};

// The bytes of a PCM WAV file holding a sine tone at half of full scale on every channel.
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
    bytes.append("RIFF");
    put(std::uint32_t(36 + info.size()) + dataBytes, 4);
    bytes.append("WAVE");
    bytes.append(info);
    bytes.append("fmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(std::uint32_t(tone.channels), 2);
    put(std::uint32_t(tone.rate), 4);
    put(std::uint32_t(tone.rate * blockAlign), 4);
    put(std::uint32_t(blockAlign), 2);
    put(std::uint32_t(tone.bits), 2);
    bytes.append("data");
    put(dataBytes, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double value = 0.5 * std::sin(2 * std::numbers::pi * tone.hz * i / tone.rate);
        for (int c = 0; c < tone.channels; ++c) {
            if (tone.bits == 8)
                put(std::uint32_t(std::lround(128 + value * 127)), 1);
            else
                put(std::uint32_t(std::int16_t(std::lround(value * 32767))) & 0xFFFF, 2);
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
