#include "audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace plektaro::audio {

Mixer::Mixer()
    : gainRecovery_(float(1.0 - std::exp(-1.0 / (LimiterReleaseSeconds * OutputRate)))) {}

Mixer::VoiceId Mixer::start(std::shared_ptr<const Clip> clip) {
    auto free = std::ranges::find_if(voices_, [](const Voice& v) { return !v.clip; });
    if (free == voices_.end())
        free = std::ranges::min_element(voices_, {}, &Voice::id);
    *free = Voice{std::move(clip), 0, ++lastId_, -1};
    return free->id;
}

void Mixer::release(VoiceId voice) {
    for (Voice& v : voices_)
        if (v.clip && v.id == voice && v.releaseLeft < 0)
            v.releaseLeft = ReleaseFrames;
}

bool Mixer::sounding() const {
    return std::ranges::any_of(voices_, [](const Voice& v) { return bool(v.clip); });
}

void Mixer::mix(std::span<std::int16_t> out) {
    const std::size_t frames = out.size() / OutputChannels;
    sum_.assign(frames * OutputChannels, 0.0f);
    for (Voice& v : voices_) {
        if (!v.clip)
            continue;
        const std::vector<std::int16_t>& samples = v.clip->samples;
        for (std::size_t f = 0; f < frames; ++f) {
            if (v.position >= v.clip->frames() || v.releaseLeft == 0) {
                v = Voice{};
                break;
            }
            float level = 1.0f / 32768.0f;
            if (v.releaseLeft > 0)
                level *= float(v.releaseLeft--) / ReleaseFrames;
            for (std::size_t c = 0; c < OutputChannels; ++c)
                sum_[f * OutputChannels + c] +=
                    level * float(samples[v.position * OutputChannels + c]);
            ++v.position;
        }
        if (v.clip && v.position >= v.clip->frames())
            v = Voice{};
    }
    for (std::size_t f = 0; f < frames; ++f) {
        float peak = 0.0f;
        for (std::size_t c = 0; c < OutputChannels; ++c)
            peak = std::max(peak, std::abs(sum_[f * OutputChannels + c]));
        // Back towards unity gently, down to what keeps this frame under the ceiling at once.
        gain_ += (1.0f - gain_) * gainRecovery_;
        if (peak * gain_ > Ceiling)
            gain_ = Ceiling / peak;
        for (std::size_t c = 0; c < OutputChannels; ++c) {
            const float value = std::clamp(sum_[f * OutputChannels + c] * gain_, -1.0f, 1.0f);
            out[f * OutputChannels + c] = std::int16_t(std::lround(value * 32767.0f));
        }
    }
}

} // namespace plektaro::audio
