#pragma once

#include <plektaro/audio/pcm.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace plektaro::audio {

// A place on the output's timeline: frames since the output's stream began.
using Frame = std::int64_t;

// Mixes a few clips into one stream of output frames, placed on the output's timeline. Each voice
// plays its clip from the frame it was started at to its last sample unless it is released; a
// released voice fades out over ReleaseFrames (about 3 ms) from the frame it was released at,
// so silencing a sound never clicks. The sum passes a limiter that turns the level down at once
// when it would clip and back up over LimiterReleaseSeconds, so six strings at full scale sound
// together without distortion from wrapping or hard clipping.
//
// Any stretch of the timeline can be mixed, in any order: what a stretch sounds like depends only
// on the voices and on the limiter's level where the stretch begins, which the mixer keeps for
// every Block of the last HistoryBlocks it mixed. So an output can queue a sound far ahead and,
// when a new sound starts, mix again from a frame it had already queued, and the voices that
// were sounding go on there exactly as before.
//
// mix() neither allocates nor frees: it may run on the sound library's thread. A voice's clip
// is let go only by start(), forget() and clear(), on the caller's thread.
class Mixer {
public:
    // Six strings of a chord and two more still ringing out.
    static constexpr std::size_t MaxVoices = 8;
    static constexpr int ReleaseFrames = 128;
    static constexpr double LimiterReleaseSeconds = 0.05;
    static constexpr float Ceiling = 0.97f; // of full scale
    // The limiter's level is kept at every Block-th frame, for HistoryBlocks blocks back from
    // the last frame mixed (about six seconds).
    static constexpr std::size_t Block = 256;
    static constexpr std::size_t HistoryBlocks = 1024;

    using VoiceId = std::uint64_t; // 0 is no voice

    Mixer();

    // Starts `clip` at frame `at` and returns its voice. With MaxVoices sounding at `at`, the
    // one started longest ago is released there to make room.
    VoiceId start(std::shared_ptr<const Clip> clip, Frame at);
    // Fades the voice out from frame `at`; a voice that has ended by then, or 0, is ignored.
    void release(VoiceId voice, Frame at);
    // Moves every start and release at or after `from` on by `frames`, as if they had been
    // placed there: for sounds placed but not heard yet, whose place turned out too early.
    void postpone(Frame from, Frame frames);
    // Lets go of the clips of voices that have ended by `frame`: nothing before it is mixed again.
    void forget(Frame frame);
    // Ends every voice at once and starts the timeline afresh.
    void clear();
    // The frame after the last one any voice sounds in (or the timeline's start if none does).
    Frame end() const;
    // Whether any voice sounds at or after `frame`.
    bool soundingFrom(Frame frame) const { return end() > frame; }

    // Writes the out.size() / OutputChannels frames from `from` on: the voices' sum, silence
    // where none sounds.
    void mix(Frame from, std::span<std::int16_t> out);

private:
    struct Voice {
        std::shared_ptr<const Clip> clip;
        Frame start = 0;
        Frame releasedAt = -1; // -1 while not released
        VoiceId id = 0;
        Frame end() const;
        float level(Frame at) const;
    };

    void mixBlock(Frame from, std::size_t frames, std::int16_t* out); // within one Block
    float levelAt(Frame from);

    // Twice MaxVoices, so a voice fading out after giving way keeps its place.
    std::array<Voice, 2 * MaxVoices> voices_;
    VoiceId lastId_ = 0;
    float gainRecovery_;
    // The limiter's level at the start of block b is history_[b % HistoryBlocks], valid when
    // historyBlock_[b % HistoryBlocks] == b.
    std::array<float, HistoryBlocks> history_{};
    std::array<Frame, HistoryBlocks> historyBlock_{};
    Frame mixedTo_ = 0; // the frame after the last one mixed
    float gain_ = 1.0f; // the level at mixedTo_
    std::array<float, Block * OutputChannels> sum_{};
};

} // namespace plektaro::audio
