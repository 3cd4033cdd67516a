// A phrase as the screens ask for it, rendered to the stereo clip the output plays.

#include <plektaro/audio/phrase.h>
#include <plektaro/audio/plucked_string.h>
#include <plektaro/tests/support/pitch_estimate.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace plektaro::audio {
namespace {

// Rounds to the nearest frame. Lengths are built from separately rounded parts, so rounding a sum
// of seconds instead could differ by a frame or more.
std::size_t framesOf(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * ToneSampleRate));
}

// One side is enough for measuring pitch, as the strum and run test requires both sides to be
// equal.
std::vector<std::int16_t> leftOf(const Clip& clip) {
    std::vector<std::int16_t> left(clip.frames());
    for (std::size_t i = 0; i < left.size(); ++i)
        left[i] = clip.samples[2 * i];
    return left;
}

// Six notes, so five gaps lie between the first and the last.
const std::vector<MidiNote> EMajor{40, 47, 52, 56, 59, 64};

TEST(Render, StrumsOrRunsAsThePhraseSaysTheSameOnBothSidesAndEveryTime) {
    struct Case {
        Phrase::Kind kind;
        double spacingSeconds;
    };
    const Case cases[] = {
        {Phrase::Kind::Strum, StrumGapSeconds},
        {Phrase::Kind::Run,   RunStepSeconds }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind == Phrase::Kind::Strum ? "strum" : "run");
        const Phrase phrase{c.kind, EMajor};
        const std::shared_ptr<const Clip> clip = render(phrase);
        ASSERT_TRUE(clip);
        // The comparison below reads samples in pairs, so an odd count must stop the test here.
        ASSERT_EQ(clip->samples.size() % 2, 0u);
        // The last note starts after five spacings and then sounds for ToneSeconds, which sets the
        // length of the whole clip.
        EXPECT_EQ(clip->frames(),
                  (EMajor.size() - 1) * framesOf(c.spacingSeconds) + framesOf(ToneSeconds));
        // Differences are counted first so that a mismatch reports one number rather than a
        // failure for each frame.
        std::size_t differing = 0;
        for (std::size_t i = 0; i < clip->frames(); ++i)
            differing += clip->samples[2 * i] != clip->samples[2 * i + 1];
        EXPECT_EQ(differing, 0u) << "frames whose left and right differ";
        EXPECT_EQ(render(phrase)->samples, clip->samples);
    }
}

// The note numbers reach the strings as equal-tempered pitches from A4 = 440 Hz.
TEST(Render, PlaysEachNoteNumberAtItsPitch) {
    struct Case {
        MidiNote note;
        double hz;
    };
    const Case cases[] = {
        {40, 82.4069 },
        {69, 440.0   },
        {71, 493.8833}
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // With a single note there is no spacing, and the clip is that one tone alone.
        const std::vector<std::int16_t> left = leftOf(*render({Phrase::Kind::Strum, {c.note}}));
        const double measured = test::fundamentalHz(left, ToneSampleRate, {0.1, 0.5});
        // Half a cent is about 0.13 Hz at 440 Hz but only 0.02 Hz at note 40.
        EXPECT_LE(std::abs(test::centsBetween(measured, c.hz)), 0.5) << "measured " << measured;
    }
}

// The length formula above does not cover this case: size() - 1 would wrap around for zero notes.
// The clip must still exist, with no samples in it.
TEST(Render, APhraseWithoutNotesIsAnEmptyClip) {
    for (Phrase::Kind kind : {Phrase::Kind::Strum, Phrase::Kind::Run}) {
        const std::shared_ptr<const Clip> clip = render({kind, {}});
        ASSERT_TRUE(clip);
        EXPECT_TRUE(clip->samples.empty());
    }
}

// The strings reach from E0 (MIDI 16, 20.6 Hz) to B6 (95, 1975.5 Hz); the notes just beyond
// throw, wherever they stand in the phrase.
TEST(Render, ANoteTheStringsCannotReachThrows) {
    for (Phrase::Kind kind : {Phrase::Kind::Strum, Phrase::Kind::Run}) {
        SCOPED_TRACE(kind == Phrase::Kind::Strum ? "strum" : "run");
        // Both end notes are accepted, together in one phrase.
        EXPECT_FALSE(render({
                                kind, {16, 95}
        })
                         ->samples.empty());
        // One below the lowest note, standing first.
        EXPECT_THROW(render({
                         kind, {15, 40}
        }),
                     std::invalid_argument);
        EXPECT_THROW(render({
                         kind, {40, 96}
        }),
                     std::invalid_argument);
        // The unreachable note stands between two playable ones, so checking just the first and
        // last notes would miss it.
        EXPECT_THROW(render({
                         kind, {40, 127, 64}
        }),
                     std::invalid_argument);
    }
}

} // namespace
} // namespace plektaro::audio
