/*
 * Synthesises a clip in memory: a sine scaled by a peak level and three envelopes, computed frame
 * by frame from the shape alone.
 */
#include <plektaro/audio/tick.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

namespace plektaro::audio {

std::shared_ptr<const Clip> tickClip(const TickShape& shape) {
    auto clip = std::make_shared<Clip>();
    const auto frames = static_cast<std::size_t>(std::lround(shape.seconds * OutputRate));
    clip->samples.resize(frames * OutputChannels);
    // Decibels to 16-bit amplitude: -24 gives about 0.063 * 32767, or 2067. Above 0 the samples
    // could overflow.
    const double peak = std::pow(10.0, shape.peakDbfs / 20.0) * 32767.0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / OutputRate;
        // A raised-cosine attack, so the tap does not click, then an exponential fall, faded to
        // nothing over the last millisecond.
        const double attack = t < shape.attackSeconds
                                  ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / shape.attackSeconds)
                                  : 1.0;
        // Held at 1 during the attack, since a negative age would raise it above 1; by default it
        // is down to 1/e at 6 ms.
        const double fall = std::exp(-std::max(0.0, t - shape.attackSeconds) / shape.decaySeconds);
        // By default 1 up to 24 ms, then 0.5 at 24.5 ms.
        const double tail = std::clamp((shape.seconds - t) / 0.001, 0.0, 1.0);
        const double v =
            peak * attack * fall * tail * std::sin(2.0 * std::numbers::pi * shape.hz * t);
        const auto sample = static_cast<std::int16_t>(std::lround(v));
        for (int c = 0; c < OutputChannels; ++c)
            clip->samples[i * OutputChannels + std::size_t(c)] = sample;
    }
    return clip;
}

} // namespace plektaro::audio
