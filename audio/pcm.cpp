/*
 * Decodes a WAV file held in memory into a clip in the output's format. clipFromWav() lets
 * checkWavHeader() find the samples and their layout, reads them through sampleValue() as floats,
 * and stores them as 16 bits, either frame for frame or, when the rates differ, interpolated from
 * four neighbouring source frames. A file that fails the check gives the reason instead of a clip.
 */
#include <plektaro/audio/pcm.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace plektaro::audio {

namespace {

int bytesPerSample(WavSampleType type) {
    switch (type) {
    case WavSampleType::Unsigned8:
        return 1;
    case WavSampleType::Signed16:
        return 2;
    case WavSampleType::Signed24:
        return 3;
    case WavSampleType::Signed32:
    case WavSampleType::Float32:
        return 4;
    }
    return 0;
}

std::int16_t toSample16(float value) {
    // Interpolation can overshoot full scale, and without the clamp such a value would not fit 16
    // bits. Scaling by 32767 keeps +1 in range.
    const float scaled = std::clamp(value, -1.0f, 1.0f) * 32767.0f;
    return std::int16_t(std::lround(scaled));
}

// Catmull-Rom interpolation between b and c, t in [0, 1).
float cubic(float a, float b, float c, float d, float t) {
    // t = 0 gives b exactly. Between two equal samples the curve can rise above both: 0, 1, 1, 0
    // at t = 0.5 gives 1.125.
    return b + 0.5f * t * (c - a + t * (2 * a - 5 * b + 4 * c - d + t * (3 * (b - c) + d - a)));
}

} // namespace

float sampleValue(const std::uint8_t* at, WavSampleType type) {
    switch (type) {
    case WavSampleType::Unsigned8:
        // 8-bit samples are unsigned with silence at 128: 0 becomes -1 and 255 about 0.992.
        return (float(at[0]) - 128.0f) / 128.0f;
    case WavSampleType::Signed16:
        return float(std::int16_t(at[0] | at[1] << 8)) / 32768.0f;
    case WavSampleType::Signed24: {
        // The three bytes fill the top of a 32-bit integer, so its sign is theirs.
        const auto raw = std::int32_t(std::uint32_t(at[0]) << 8 | std::uint32_t(at[1]) << 16 |
                                      std::uint32_t(at[2]) << 24);
        return float(raw) / 2147483648.0f;
    }
    case WavSampleType::Signed32: {
        const auto raw = std::int32_t(std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 |
                                      std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24);
        return float(raw) / 2147483648.0f;
    }
    case WavSampleType::Float32: {
        const std::uint32_t bits = std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 |
                                   std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
        const float value = std::bit_cast<float>(bits);
        return std::isfinite(value) ? value : 0.0f; // a NaN or infinity would poison the mix
    }
    }
    return 0.0f;
}

ClipLoad clipFromWav(std::span<const std::uint8_t> bytes) {
    const WavCheck check = checkWavHeader(bytes, bytes.size());
    if (!check.ok())
        return {nullptr, std::string(reasonOf(check.problem))};
    const WavFormat& format = check.format;
    const int sampleBytes = bytesPerSample(format.sampleType);
    const std::size_t frameBytes = std::size_t(sampleBytes) * std::size_t(format.channels);
    // Whole division drops a frame cut short at the end of the data.
    const std::size_t fileFrames = format.dataBytes / frameBytes;
    const std::size_t frames =
        std::min(fileFrames, std::size_t(MaxClipSeconds) * format.sampleRate);
    // Counted from the whole file, not from the limited `frames`, or shortened() could never be
    // true.
    const double fileSeconds = double(fileFrames) / format.sampleRate;

    // Frame i's value on one side, within -1..1 before it is interpolated: a float sample far
    // beyond full scale would otherwise overflow the interpolation into infinities and NaN.
    const std::uint8_t* data = bytes.data() + format.dataOffset;
    const auto value = [&](std::ptrdiff_t i, int side) {
        // Interpolation asks for frame -1 and for up to two frames past the end; these repeat the
        // first or the last frame. The clamp needs at least one frame, so the empty case below
        // returns before `value` is called.
        const std::size_t frame =
            std::size_t(std::clamp<std::ptrdiff_t>(i, 0, std::ptrdiff_t(frames) - 1));
        const std::uint8_t* at = data + frame * frameBytes +
                                 (format.channels == 2 ? std::size_t(side * sampleBytes) : 0);
        return std::clamp(sampleValue(at, format.sampleType), -1.0f, 1.0f);
    };

    auto clip = std::make_shared<Clip>();
    if (frames == 0)
        return {std::move(clip), {}, fileSeconds};
    if (format.sampleRate == std::uint32_t(OutputRate)) {
        clip->samples.resize(frames * OutputChannels);
        for (std::size_t i = 0; i < frames; ++i)
            for (int side = 0; side < OutputChannels; ++side)
                clip->samples[OutputChannels * i + std::size_t(side)] =
                    toSample16(value(std::ptrdiff_t(i), side));
        return {std::move(clip), {}, fileSeconds};
    }
    const double step = double(format.sampleRate) / OutputRate; // source frames per output frame
    // At 22050 Hz the step is 0.5, so 100 source frames give 200. Rounding up covers a last part
    // step: 101 frames at 88200 Hz give 51.
    const auto outFrames = std::size_t(std::ceil(double(frames) / step));
    clip->samples.resize(outFrames * OutputChannels);
    for (std::size_t o = 0; o < outFrames; ++o) {
        // Multiplied afresh for each frame rather than added up, so rounding errors do not build
        // up along the clip.
        const double position = double(o) * step;
        const auto i = std::ptrdiff_t(position);
        const auto t = float(position - double(i));
        for (int side = 0; side < OutputChannels; ++side)
            clip->samples[OutputChannels * o + std::size_t(side)] = toSample16(cubic(
                value(i - 1, side), value(i, side), value(i + 1, side), value(i + 2, side), t));
    }
    return {std::move(clip), {}, fileSeconds};
}

} // namespace plektaro::audio
