/*
 * Sums the voices' clips as floats and brings the sum to 16 bits through a limiter. mix() takes
 * the limiter's level at its first frame from levelAt(), then hands mixBlock() pieces that never
 * cross a block boundary; mixBlock() moves the level on frame by frame and notes it at each
 * block's start. That note lets a later mix() go back to an earlier frame and arrive at the level
 * it had there.
 */
#include <plektaro/audio/mixer.h>

#include <algorithm>
#include <cmath>

namespace plektaro::audio {

// A release within the clip's last ReleaseFrames does not lengthen it: a 1000-frame clip started
// at 0 ends at 628 if released at 500, but still at 1000 if released at 950.
Frame Mixer::Voice::end() const {
    const Frame last = start + Frame(clip->frames());
    return releasedAt < 0 ? last : std::min(last, releasedAt + ReleaseFrames);
}

// Falls in a straight line from 1 at the release to 1/128 on the last frame. Past end() it would
// go negative, so mixBlock() stops there.
float Mixer::Voice::level(Frame at) const {
    if (releasedAt < 0 || at < releasedAt)
        return 1.0f;
    return float(releasedAt + ReleaseFrames - at) / ReleaseFrames;
}

Mixer::Mixer()
    : gainRecovery_(float(1.0 - std::exp(-1.0 / (LimiterReleaseSeconds * OutputRate)))) {
    // Block 0 is a real block, so zeros here would pass for a level kept at the start of the
    // timeline.
    historyBlock_.fill(-1);
}

Mixer::VoiceId Mixer::start(std::shared_ptr<const Clip> clip, Frame at) {
    const auto soundsOn = [at](const Voice& v) {
        return v.clip && v.releasedAt < 0 && v.end() > at;
    };
    if (std::ranges::count_if(voices_, soundsOn) >= std::ptrdiff_t(MaxVoices)) {
        Voice* oldest = nullptr;
        for (Voice& v : voices_)
            if (soundsOn(v) && (!oldest || v.id < oldest->id))
                oldest = &v;
        oldest->releasedAt = at;
    }
    auto slot =
        std::ranges::find_if(voices_, [at](const Voice& v) { return !v.clip || v.end() <= at; });
    if (slot == voices_.end()) // every place holds a voice still fading: the nearest its end goes
        slot = std::ranges::min_element(voices_, {}, [](const Voice& v) { return v.end(); });
    *slot = Voice{std::move(clip), at, -1, ++lastId_};
    return slot->id;
}

void Mixer::release(VoiceId voice, Frame at) {
    for (Voice& v : voices_)
        if (v.clip && v.id == voice && v.releasedAt < 0 && v.end() > at)
            v.releasedAt = at;
}

void Mixer::postpone(Frame from, Frame frames) {
    for (Voice& v : voices_) {
        if (!v.clip)
            continue;
        if (v.start >= from)
            v.start += frames;
        // An unreleased voice's -1 lies before any `from` on the timeline, so it stays unreleased.
        if (v.releasedAt >= from)
            v.releasedAt += frames;
    }
}

void Mixer::forget(Frame frame) {
    for (Voice& v : voices_)
        if (v.clip && v.end() <= frame)
            v = Voice{};
}

void Mixer::clear() {
    voices_ = {};
    // Frame numbers begin again at 0, so levels kept under the old block numbers would match new
    // blocks. lastId_ runs on, so an id from before cannot release a new voice.
    historyBlock_.fill(-1);
    mixedTo_ = 0;
    gain_ = 1.0f;
}

Frame Mixer::end() const {
    Frame last = 0;
    for (const Voice& v : voices_)
        if (v.clip)
            last = std::max(last, v.end());
    return last;
}

// The limiter's level at `from`: where the last mix ended, or from the level kept at the start of
// from's block, carried over the frames before it. Blocks after from's were mixed with voices
// that may have changed since, so their levels are dropped.
float Mixer::levelAt(Frame from) {
    if (from == mixedTo_)
        return gain_;
    const Frame block = from / Frame(Block);
    const std::size_t slot = std::size_t(block) % HistoryBlocks;
    const bool kept = historyBlock_[slot] == block;
    for (Frame b = block + 1; b * Frame(Block) < mixedTo_ && b <= block + Frame(HistoryBlocks); ++b)
        historyBlock_[std::size_t(b) % HistoryBlocks] = -1;
    // For `from` 1000 the block is 3, begun at frame 768: its kept level is loaded and run over
    // 232 frames. Without a kept level the limiter starts at unity.
    gain_ = kept ? history_[slot] : 1.0f;
    if (kept)
        mixBlock(block * Frame(Block), std::size_t(from - block * Frame(Block)), nullptr);
    mixedTo_ = from;
    return gain_;
}

void Mixer::mix(Frame from, std::span<std::int16_t> out) {
    gain_ = levelAt(from);
    Frame at = from;
    std::size_t done = 0;
    while (done < out.size()) {
        // From frame 1000, 512 frames go as 24, 256 and 232. An odd sample left at the end of
        // `out` gives 0 frames and ends the loop.
        const auto frames = std::min<std::size_t>((out.size() - done) / OutputChannels,
                                                  Block - std::size_t(at % Frame(Block)));
        if (frames == 0)
            break;
        mixBlock(at, frames, out.data() + done);
        at += Frame(frames);
        done += frames * OutputChannels;
    }
    mixedTo_ = at;
}

// Mixes frames that lie within one Block, keeping the limiter's level where the block begins.
// Without `out`, only carries the limiter's level over those frames.
void Mixer::mixBlock(Frame from, std::size_t frames, std::int16_t* out) {
    const Frame to = from + Frame(frames);
    std::fill_n(sum_.begin(), frames * OutputChannels, 0.0f);
    for (const Voice& v : voices_) {
        if (!v.clip)
            continue;
        const Frame first = std::max(from, v.start);
        const Frame last = std::min(to, v.end());
        const std::vector<std::int16_t>& samples = v.clip->samples;
        for (Frame f = first; f < last; ++f) {
            const float level = v.level(f) / 32768.0f;
            const auto in = std::size_t(f - v.start) * OutputChannels;
            const auto at = std::size_t(f - from) * OutputChannels;
            for (std::size_t c = 0; c < OutputChannels; ++c)
                sum_[at + c] += level * float(samples[in + c]);
        }
    }
    // Must come before the limiter loop below, which changes gain_: the level kept is the one the
    // block starts with.
    if (from % Frame(Block) == 0) {
        const std::size_t slot = std::size_t(from / Frame(Block)) % HistoryBlocks;
        history_[slot] = gain_;
        historyBlock_[slot] = from / Frame(Block);
    }
    for (std::size_t f = 0; f < frames; ++f) {
        float peak = 0.0f;
        for (std::size_t c = 0; c < OutputChannels; ++c)
            peak = std::max(peak, std::abs(sum_[f * OutputChannels + c]));
        // Back towards unity gently, down to what keeps this frame under the ceiling at once.
        gain_ += (1.0f - gain_) * gainRecovery_;
        // peak is above 0 here, so the division holds: a peak of 2.0 brings the level to 0.485,
        // and the frame to 0.97.
        if (peak * gain_ > Ceiling)
            gain_ = Ceiling / peak;
        if (!out)
            continue;
        for (std::size_t c = 0; c < OutputChannels; ++c) {
            const float value = std::clamp(sum_[f * OutputChannels + c] * gain_, -1.0f, 1.0f);
            out[f * OutputChannels + c] = std::int16_t(std::lround(value * 32767.0f));
        }
    }
}

} // namespace plektaro::audio
