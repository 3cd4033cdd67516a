#include <plektaro/audio/mixer.h>
#include <plektaro/tests/support/counting_heap.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace plektaro::audio {
namespace {

// A clip of `frames` frames holding `value` on both sides.
std::shared_ptr<const Clip> steady(std::size_t frames, std::int16_t value) {
    auto clip = std::make_shared<Clip>();
    clip->samples.assign(frames * OutputChannels, value);
    return clip;
}

std::shared_ptr<const Clip> sine(double hz, std::size_t frames, double level) {
    auto clip = std::make_shared<Clip>();
    for (std::size_t f = 0; f < frames; ++f) {
        const auto v = std::int16_t(
            std::lround(level * 32767 * std::sin(2 * std::numbers::pi * hz * f / OutputRate)));
        clip->samples.push_back(v);
        clip->samples.push_back(v);
    }
    return clip;
}

// Mixes the next `frames` frames after what `mixer` mixed last (kept in `at`).
std::vector<std::int16_t> mixFrames(Mixer& mixer, Frame& at, std::size_t frames) {
    std::vector<std::int16_t> out(frames * OutputChannels, 12345);
    mixer.mix(at, out);
    at += Frame(frames);
    return out;
}

TEST(Mixer, PlaysAClipFromItsFirstToItsLastSampleThenSilence) {
    Mixer mixer;
    Frame at = 0;
    auto clip = sine(441, 1000, 0.5);
    EXPECT_FALSE(mixer.soundingFrom(0));
    EXPECT_EQ(mixFrames(mixer, at, 10), std::vector<std::int16_t>(20, 0)) << "silence before";
    EXPECT_NE(mixer.start(clip, at), 0u);
    EXPECT_EQ(mixer.end(), at + 1000);
    // In uneven pieces, as the output asks for them.
    std::vector<std::int16_t> heard;
    for (std::size_t piece : {7u, 300u, 1u, 692u, 50u}) {
        const std::vector<std::int16_t> out = mixFrames(mixer, at, piece);
        heard.insert(heard.end(), out.begin(), out.end());
    }
    ASSERT_EQ(heard.size(), 1050u * OutputChannels);
    for (std::size_t i = 0; i < clip->samples.size(); ++i)
        ASSERT_NEAR(heard[i], clip->samples[i], 1) << "sample " << i;
    EXPECT_TRUE(std::all_of(heard.begin() + std::ptrdiff_t(clip->samples.size()), heard.end(),
                            [](std::int16_t s) { return s == 0; }));
    EXPECT_FALSE(mixer.soundingFrom(at));
}

TEST(Mixer, ARestartedClipStartsAgainFromItsFirstSample) {
    Mixer mixer;
    Frame at = 0;
    auto clip = sine(441, 2000, 0.5);
    const Mixer::VoiceId first = mixer.start(clip, at);
    mixFrames(mixer, at, 500);
    mixer.release(first, at);
    mixer.start(clip, at);
    const std::vector<std::int16_t> out = mixFrames(mixer, at, 400);
    // The fading first voice adds to the restart for ReleaseFrames; after it, only the restart.
    for (std::size_t f = Mixer::ReleaseFrames; f < 400; ++f)
        ASSERT_NEAR(out[2 * f], clip->samples[2 * f], 1) << "frame " << f;
}

// A released voice falls to silence within ReleaseFrames, in small steps: no click.
TEST(Mixer, ReleaseFadesOutWithoutAJump) {
    Mixer mixer;
    Frame at = 0;
    const Mixer::VoiceId voice = mixer.start(steady(10000, 20000), at);
    mixFrames(mixer, at, 100);
    mixer.release(voice, at);
    mixer.release(voice, at + 50); // twice changes nothing
    const std::vector<std::int16_t> out = mixFrames(mixer, at, 300);
    int largestStep = std::abs(out[0] - 20000);
    for (std::size_t f = 1; f < 300; ++f)
        largestStep = std::max(largestStep, std::abs(out[2 * f] - out[2 * (f - 1)]));
    EXPECT_LE(largestStep, 20000 / Mixer::ReleaseFrames + 2);
    EXPECT_EQ(out[2 * Mixer::ReleaseFrames], 0);
    EXPECT_FALSE(mixer.soundingFrom(at));
    mixer.release(voice, at); // an ended voice, or none, is ignored
    mixer.release(0, at);
}

TEST(Mixer, VoicesAddUp) {
    Mixer mixer;
    Frame at = 0;
    mixer.start(steady(100, 1000), 0);
    mixer.start(steady(50, 3000), 0);
    const std::vector<std::int16_t> out = mixFrames(mixer, at, 100);
    EXPECT_NEAR(out[0], 4000, 1);
    EXPECT_NEAR(out[2 * 49], 4000, 1);
    EXPECT_NEAR(out[2 * 50], 1000, 1);
}

// Six strings at full scale together: the limiter turns the sum down to its ceiling instead
// of letting it wrap round or flatten against full scale, keeping each wave's shape and sign.
TEST(Mixer, ASumOverFullScaleIsLimitedNotClipped) {
    Mixer mixer;
    Frame at = 0;
    for (double hz : {82.41, 110.0, 146.83, 196.0, 246.94, 329.63})
        mixer.start(sine(hz, OutputRate / 2, 1.0), 0);
    const std::vector<std::int16_t> out = mixFrames(mixer, at, OutputRate / 2);
    const int ceiling = int(std::lround(Mixer::Ceiling * 32767));
    int peak = 0;
    for (std::int16_t s : out)
        peak = std::max(peak, std::abs(int(s)));
    EXPECT_LE(peak, ceiling + 1);
    EXPECT_GE(peak, ceiling - 200) << "loud, up to the ceiling";

    // Alone again, a quiet voice comes back to its own level once the limiter has recovered.
    Mixer quiet;
    Frame quietAt = 0;
    quiet.start(steady(OutputRate, 30000), 0);
    quiet.start(steady(OutputRate, 30000), 0);
    const std::vector<std::int16_t> limited = mixFrames(quiet, quietAt, 10);
    EXPECT_NEAR(limited[0], ceiling, 2);
    EXPECT_GT(limited[0], 0) << "no wrap-round";
}

TEST(Mixer, WithEveryVoiceBusyTheOldestFadesOutToMakeRoom) {
    Mixer mixer;
    Frame at = 0;
    const Mixer::VoiceId oldest = mixer.start(steady(1000, 100), 0);
    for (std::size_t i = 1; i < Mixer::MaxVoices; ++i)
        mixer.start(steady(1000, 1), 0);
    mixer.start(steady(1000, 1000), 0);
    const std::vector<std::int16_t> out = mixFrames(mixer, at, Mixer::ReleaseFrames + 1);
    EXPECT_NEAR(out[0], 100 + 1000 + int(Mixer::MaxVoices) - 1, 1) << "fading, not cut";
    EXPECT_NEAR(out[2 * Mixer::ReleaseFrames], 1000 + int(Mixer::MaxVoices) - 1, 1)
        << "the oldest no longer sounds";
    mixer.release(oldest, at); // harmless: that voice is gone
    EXPECT_TRUE(mixer.soundingFrom(at));
}

// What an output does when a sound starts over sound it has queued: mix again from a frame it
// mixed before. Up to that frame nothing changes; from it, what sounded goes on exactly as it
// would have, with the new voice added, even where the limiter holds the level down.
TEST(Mixer, MixingAgainFromAQueuedFrameChangesNothingBeforeTheNewSound) {
    struct Case {
        const char* what;
        double level;      // of each of three loud sines
        std::size_t again; // where the new sound starts, in frames
    };
    for (const Case& c : {
             Case{"quiet, on a block's start", 0.2, 2 * Mixer::Block     },
             Case{"limited, inside a block",   0.9, 3 * Mixer::Block + 77},
             Case{"limited, near the start",   0.9, 5                    }
    }) {
        SCOPED_TRACE(c.what);
        const std::size_t frames = 8 * Mixer::Block;
        const auto setUp = [&](Mixer& mixer) {
            for (double hz : {110.0, 220.5, 331.0})
                mixer.start(sine(hz, frames, c.level), 0);
        };
        Mixer once;
        setUp(once);
        Frame onceAt = 0;
        const std::vector<std::int16_t> before = mixFrames(once, onceAt, frames);

        Mixer twice;
        setUp(twice);
        Frame at = 0;
        mixFrames(twice, at, frames);
        at = Frame(c.again);
        const std::vector<std::int16_t> same = mixFrames(twice, at, frames - c.again);
        EXPECT_TRUE(
            std::equal(same.begin(), same.end(), before.begin() + std::ptrdiff_t(2 * c.again)))
            << "mixed again unchanged";

        at = Frame(c.again);
        twice.start(steady(frames, 1), at);
        const std::vector<std::int16_t> added = mixFrames(twice, at, frames - c.again);
        int largest = 0;
        for (std::size_t i = 0; i < added.size(); ++i)
            largest = std::max(largest, std::abs(added[i] - before[2 * c.again + i]));
        EXPECT_LE(largest, 2) << "only the new voice's own level added";
    }
}

// What an output does when the place it gave a new sound turns out to be too early for the
// server: it moves the sound (and the release that came with it) on, and mixes again from before
// it. The result is what the mixer would have made had they been placed there to begin with,
// down to the limiter's level; what began and ended before is left where it was.
TEST(Mixer, APostponedSoundMixesAsIfPlacedThereFirst) {
    struct Case {
        const char* what;
        std::size_t from;  // where the sound and the release were placed
        std::size_t later; // how far they are moved
        std::size_t again; // where mixing starts again, at or before `from`
    };
    for (const Case& c : {
             Case{"inside a block", 3 * Mixer::Block + 77,  300,  Mixer::Block + 5},
             Case{"on a block",     2 * Mixer::Block,       265,  2 * Mixer::Block},
             Case{"from the start", 1 * Mixer::Block + 100, 1000, 0               }
    }) {
        SCOPED_TRACE(c.what);
        const std::size_t frames = 12 * Mixer::Block;
        // Two loud strings ringing, one released before the place and one at it, and a new one
        // started there.
        const auto play = [&](Mixer& mixer, Frame at) {
            const Mixer::VoiceId early = mixer.start(sine(110, frames, 0.9), 0);
            mixer.release(early, 10);
            const Mixer::VoiceId ringing = mixer.start(sine(220.5, frames, 0.9), 0);
            mixer.start(sine(331, frames, 0.9), Frame(Mixer::Block));
            mixer.release(ringing, at);
            mixer.start(sine(441, frames, 0.9), at);
        };
        Mixer placed;
        play(placed, Frame(c.from + c.later));
        Frame placedAt = 0;
        const std::vector<std::int16_t> expected = mixFrames(placed, placedAt, frames);

        Mixer moved;
        play(moved, Frame(c.from));
        Frame at = 0;
        mixFrames(moved, at, frames);
        moved.postpone(Frame(c.from), Frame(c.later));
        at = Frame(c.again);
        const std::vector<std::int16_t> again = mixFrames(moved, at, frames - c.again);
        EXPECT_TRUE(
            std::equal(again.begin(), again.end(), expected.begin() + std::ptrdiff_t(2 * c.again)))
            << "mixed as if placed later";
        EXPECT_EQ(moved.end(), placed.end());
    }
}

// Mixing runs on the sound library's thread: it must neither allocate nor free, whatever it is
// asked to mix (pieces of any size, a stretch mixed again, voices ending and fading inside it).
TEST(Mixer, MixingNeitherAllocatesNorFrees) {
    Mixer mixer;
    auto longClip = sine(220, 20000, 0.9);
    auto shortClip = sine(330, 300, 0.9);
    const Mixer::VoiceId voice = mixer.start(longClip, 0);
    mixer.start(shortClip, 100);
    mixer.release(voice, 5000);
    std::vector<std::int16_t> out(4096 * OutputChannels);
    const long allocated = test::heapCalls();
    Frame at = 0;
    for (std::size_t piece : {1u, 441u, 4096u, 7u, 2000u}) {
        mixer.mix(at, std::span(out).first(piece * OutputChannels));
        at += Frame(piece);
    }
    mixer.mix(300, out);  // again, from a queued frame
    mixer.mix(6000, out); // on past every voice's end
    EXPECT_EQ(test::heapCalls(), allocated);
}

} // namespace
} // namespace plektaro::audio
