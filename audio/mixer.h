#pragma once

#include "audio/pcm.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace plektaro::audio {

// Mixes a few clips into one stream of output frames. Each voice plays its clip from the first
// sample to the last unless it is released; a released voice fades out over ReleaseFrames
// (about 3 ms), so silencing a sound never clicks. The sum passes a limiter that turns the
// level down at once when it would clip and back up over LimiterReleaseSeconds, so six strings
// at full scale sound together without distortion from wrapping or hard clipping.
class Mixer {
public:
    // Six strings of a chord and two more still ringing out.
    static constexpr std::size_t MaxVoices = 8;
    static constexpr int ReleaseFrames = 128;
    static constexpr double LimiterReleaseSeconds = 0.05;
    static constexpr float Ceiling = 0.97f; // of full scale

    using VoiceId = std::uint64_t; // 0 is no voice

    Mixer();

    // Starts `clip` from its first frame and returns its voice. With every voice busy, the one
    // started longest ago gives way.
    VoiceId start(std::shared_ptr<const Clip> clip);
    // Fades the voice out; a voice that has ended already, or 0, is ignored.
    void release(VoiceId voice);
    // Ends every voice at once.
    void clear() { voices_ = {}; }
    // Whether any voice still sounds.
    bool sounding() const;

    // Writes the next out.size() / OutputChannels frames: the voices' sum, silence where none
    // sounds.
    void mix(std::span<std::int16_t> out);

private:
    struct Voice {
        std::shared_ptr<const Clip> clip;
        std::size_t position = 0;
        VoiceId id = 0;
        int releaseLeft = -1; // frames of fade left once released; -1 while not released
    };

    std::array<Voice, MaxVoices> voices_;
    VoiceId lastId_ = 0;
    float gain_ = 1.0f;
    float gainRecovery_;
    std::vector<float> sum_;
};

} // namespace plektaro::audio
