#pragma once

// Tones for the tests that play a string to the tuner through a sound server: written as float
// WAV files that paplay plays as they are.
#include <plektaro/tests/support/string_tone.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>
#include <vector>

namespace plektaro::test {

inline constexpr double E2Hz = 82.406889; // 440 Hz * 2^(-29/12)

// A plucked low E string, `detuneCents` off, that rings long (it loses 60 dB in 20 s).
inline std::vector<double> ringingLowE(double detuneCents, double sampleRate,
                                       double seconds = 3.0) {
    StringTone tone;
    tone.firstPartialHz = E2Hz * std::exp2(detuneCents / 1200.0);
    tone.stiffness = 1e-4; // a thick wound string
    tone.sampleRate = sampleRate;
    tone.leadSeconds = 0.2;
    tone.seconds = seconds;
    tone.decaySeconds = 20.0;
    return pluckedTone(tone);
}

// Writes `x` as a mono 32-bit float WAV file.
inline bool writeFloatWav(const QString& path, const std::vector<double>& x, double sampleRate) {
    QByteArray wav;
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav.append(char((v >> (8 * i)) & 0xff));
    };
    const auto u16 = [&](std::uint16_t v) {
        wav.append(char(v & 0xff));
        wav.append(char(v >> 8));
    };
    constexpr std::uint16_t IeeeFloat = 3;
    const auto rate = std::uint32_t(sampleRate);
    const auto dataBytes = std::uint32_t(x.size() * sizeof(float));
    wav.append("RIFF");
    u32(4 + 8 + 16 + 8 + dataBytes);
    wav.append("WAVEfmt ");
    u32(16);
    u16(IeeeFloat);
    u16(1);
    u32(rate);
    u32(rate * sizeof(float));
    u16(sizeof(float));
    u16(32);
    wav.append("data");
    u32(dataBytes);
    for (double v : x) {
        const auto f = float(v);
        wav.append(reinterpret_cast<const char*>(&f), sizeof f); // little-endian hosts only
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

} // namespace plektaro::test
