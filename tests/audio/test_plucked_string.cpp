// The plucked-string synthesis: the tuner's tones, strums and runs.

#include <plektaro/audio/phrase.h>
#include <plektaro/audio/plucked_string.h>
#include <plektaro/core/chord_library.h>
#include <plektaro/core/pitch.h>
#include <plektaro/core/scale_catalogue.h>
#include <plektaro/core/tunings.h>
#include <plektaro/tests/support/pitch_estimate.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace plektaro::audio {
namespace {

TEST(PluckedString, SameSeedGivesTheSameSamplesAnotherSeedOthers) {
    const std::vector<std::int16_t> first = pluckedString(110.0, 7);
    EXPECT_EQ(first, pluckedString(110.0, 7));
    EXPECT_NE(first, pluckedString(110.0, 8));
}

std::size_t framesOf(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * ToneSampleRate));
}

double rms(const std::vector<std::int16_t>& s, double fromSeconds, double toSeconds) {
    double sum = 0.0;
    const std::size_t from = framesOf(fromSeconds), to = framesOf(toSeconds);
    for (std::size_t i = from; i < to; ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from));
}

// Every sound peaks at TonePeakDbfs, and its fades bring both ends to (nearly) nothing: no click
// when playing starts or ends.
void expectPeakAndSilentEnds(const std::vector<std::int16_t>& s) {
    int peak = 0;
    for (std::int16_t v : s)
        peak = std::max(peak, std::abs(int(v)));
    EXPECT_NEAR(20.0 * std::log10(peak / 32767.0), TonePeakDbfs, 0.05);
    EXPECT_LE(std::abs(int(s.front())), peak / 100);
    EXPECT_LE(std::abs(int(s.back())), 2);
}

TEST(PluckedString, LastsItsTimeStartsAndEndsInSilenceAndPeaksBelowFullScale) {
    for (double hz : {73.416, 329.628}) {
        SCOPED_TRACE(hz);
        const std::vector<std::int16_t> s = pluckedString(hz, 1);
        ASSERT_EQ(s.size(), framesOf(ToneSeconds));
        expectPeakAndSilentEnds(s);
        // A natural decay: the last half second before the fade is much quieter than the first.
        EXPECT_LT(rms(s, 2.2, 2.7), rms(s, 0.0, 0.5) / 4.0);
    }
}

TEST(PluckedString, RejectsFrequenciesItCannotTune) {
    for (double hz : {0.0, -110.0, 5.0, 5000.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(hz);
        EXPECT_THROW(pluckedString(hz, 1), std::invalid_argument);
    }
}

// Past the pluck's noise, half a second of the ringing string: long enough to pin its pitch to
// a few thousandths of a cent.
constexpr test::Stretch Ringing{0.1, 0.5};

TEST(PluckedString, EveryStringUpToTheTwelfthFretIsInTuneWithinHalfACent) {
    for (StringIndex string = FirstString; string <= LastString; ++string) {
        for (int fret = 0; fret <= LastFret; ++fret) {
            const MidiNote note = openStringNote(TuningId::Standard, string) + fret;
            SCOPED_TRACE("string " + std::to_string(string) + " fret " + std::to_string(fret));
            const double hz = frequencyOf(note);
            const auto seed = static_cast<std::uint32_t>(string * 100 + fret);
            const double measured =
                test::fundamentalHz(pluckedString(hz, seed), ToneSampleRate, Ringing);
            EXPECT_LE(std::abs(test::centsBetween(measured, hz)), 0.5)
                << "measured " << measured << " Hz for " << hz << " Hz";
        }
    }
}

// The frequencies of the E major chord's strings as a guitar sounds them, low to high.
const std::vector<double> EMajorHz = [] {
    std::vector<double> hz;
    for (MidiNote note : {40, 47, 52, 56, 59, 64})
        hz.push_back(frequencyOf(note));
    return hz;
}();

using Voicing = std::vector<std::int16_t> (*)(std::span<const double>, std::uint32_t);

// The factor that best maps `b` onto `a` over [from, to), by least squares.
double scaleOnto(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b,
                 std::size_t from, std::size_t to) {
    double ab = 0.0, bb = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        ab += double(a[i]) * b[i];
        bb += double(b[i]) * b[i];
    }
    return ab / bb;
}

// The largest difference between `a` and `b` scaled by `scale` over [from, to), in 16-bit steps.
double largestMisfit(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b,
                     double scale, std::size_t from, std::size_t to) {
    double largest = 0.0;
    for (std::size_t i = from; i < to; ++i)
        largest = std::max(largest, std::abs(a[i] - scale * b[i]));
    return largest;
}

// Two renderings of the same sound, each rounded to 16 bits at its own scale, differ by this
// much at most.
constexpr double RoundingSteps = 1.5;
// A new note, half a millisecond into its fade-in, already stands out by far more.
constexpr double NewSoundSteps = 50.0;

// Adding the k-th note leaves everything before its start as it was (up to the level of the
// whole) and is heard at once from there on: each note begins exactly one spacing after the
// one before.
TEST(StrumAndRun, EachNoteStartsOneSpacingAfterThePrevious) {
    struct Case {
        const char* what;
        Voicing voicing;
        double spacingSeconds;
    };
    const Case cases[] = {
        {"strum", &strum, StrumGapSeconds},
        {"run",   &run,   RunStepSeconds }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::span<const double> all(EMajorHz);
        std::vector<std::int16_t> fewer = c.voicing(all.first(1), 7);
        for (std::size_t k = 1; k < all.size(); ++k) {
            SCOPED_TRACE("note " + std::to_string(k));
            const std::vector<std::int16_t> more = c.voicing(all.first(k + 1), 7);
            const std::size_t onset = k * framesOf(c.spacingSeconds);
            ASSERT_GT(more.size(), onset + framesOf(0.0005));
            const double scale = scaleOnto(more, fewer, 0, onset);
            EXPECT_LE(largestMisfit(more, fewer, scale, 0, onset), RoundingSteps);
            EXPECT_GT(largestMisfit(more, fewer, scale, onset, onset + framesOf(0.0005)),
                      NewSoundSteps);
            fewer = more;
        }
    }
}

TEST(Strum, OneStringIsThePluckedStringItself) {
    const std::vector<std::int16_t> alone = pluckedString(EMajorHz[0], 7);
    const std::vector<std::int16_t> strummed = strum(std::span(EMajorHz).first(1), 7);
    ASSERT_EQ(strummed.size(), alone.size());
    EXPECT_LE(largestMisfit(strummed, alone, 1.0, 0, alone.size()), 1.0);
}

TEST(Strum, RingsOnAfterTheLastStringAndDiesAwayIntoSilence) {
    const std::vector<std::int16_t> s = strum(EMajorHz, 7);
    const std::size_t lastOnsetFrame = (EMajorHz.size() - 1) * framesOf(StrumGapSeconds);
    ASSERT_EQ(s.size(), lastOnsetFrame + framesOf(ToneSeconds));
    const double lastOnset = double(lastOnsetFrame) / ToneSampleRate;
    expectPeakAndSilentEnds(s);
    // Each half second quieter than the one before, from the last string to the fade.
    double before = rms(s, lastOnset, lastOnset + 0.5);
    for (double from = lastOnset + 0.5; from + 0.5 <= lastOnset + ToneSeconds - ToneFadeOutSeconds;
         from += 0.5) {
        const double now = rms(s, from, from + 0.5);
        EXPECT_LT(now, before * 0.8) << "from " << from << " s";
        before = now;
    }
}

TEST(Run, PlaysEachNoteAtItsPitchUntilTheNextAndLetsTheLastRing) {
    // The Spanish scale in B: semitone steps, where a note left ringing would be heard most.
    std::vector<double> hz;
    for (MidiNote note : scaleRun(*scaleIndex("Spanish"), *tonicIndex("B")))
        hz.push_back(frequencyOf(note));
    const std::vector<std::int16_t> s = run(hz, 7);
    ASSERT_EQ(s.size(), (hz.size() - 1) * framesOf(RunStepSeconds) + framesOf(ToneSeconds));
    for (std::size_t k = 0; k < hz.size(); ++k) {
        SCOPED_TRACE("note " + std::to_string(k));
        const bool last = k + 1 == hz.size();
        // From when the note before has been damped until this one is; the last one a second
        // on, when it still rings.
        const double onset = double(k) * RunStepSeconds;
        const test::Stretch stretch =
            last ? test::Stretch{onset + 1.0, 1.0}
                 : test::Stretch{onset + DampSeconds, RunStepSeconds - DampSeconds};
        const double measured = test::fundamentalHz(s, ToneSampleRate, stretch);
        EXPECT_LE(std::abs(test::centsBetween(measured, hz[k])), 0.5)
            << "measured " << measured << " Hz for " << hz[k] << " Hz";
    }
    EXPECT_LE(std::abs(int(s.back())), 2);
}

TEST(StrumAndRun, NoNotesGiveNoSamples) {
    EXPECT_TRUE(strum({}, 7).empty());
    EXPECT_TRUE(run({}, 7).empty());
}

// First, last or in between: any note the strings cannot tune stops the whole phrase.
TEST(StrumAndRun, ANoteOutOfRangeAnywhereThrows) {
    // clang-format off
    const std::vector<double> phrases[] = {
        {10.0, 82.4},
        {82.4, 5000.0},
        {82.4, -1.0, 110.0},
    };
    // clang-format on
    for (Voicing voicing : {Voicing(&strum), Voicing(&run)})
        for (const std::vector<double>& hz : phrases)
            EXPECT_THROW(voicing(hz, 7), std::invalid_argument) << hz.front() << ", " << hz[1];
}

// What lets a listener pick one string out of a strum: string k is pluckedString at note k's
// pitch from PhraseSeed + k, started k strum gaps in, and every string at one level.
TEST(Phrase, AStrumIsItsStringsPluckedFromThePhraseSeedsInTurnAtOneLevel) {
    const Phrase phrase{
        .kind = Phrase::Kind::Strum, .notes = {48, 52, 55}
    };
    const std::shared_ptr<const Clip> clip = render(phrase);
    const auto gap = static_cast<std::size_t>(std::lround(StrumGapSeconds * OutputRate));
    std::vector<double> strings(clip->frames());
    for (std::size_t k = 0; k < phrase.notes.size(); ++k) {
        const std::vector<std::int16_t> alone =
            pluckedString(frequencyOf(phrase.notes[k]), PhraseSeed + std::uint32_t(k));
        ASSERT_LE(k * gap + alone.size(), strings.size());
        for (std::size_t i = 0; i < alone.size(); ++i)
            strings[k * gap + i] += alone[i];
    }
    // The clip's left side against the sum at the one level that fits best.
    double product = 0;
    double energy = 0;
    for (std::size_t i = 0; i < strings.size(); ++i) {
        product += strings[i] * clip->samples[2 * i];
        energy += strings[i] * strings[i];
    }
    const double level = product / energy;
    double worst = 0;
    for (std::size_t i = 0; i < strings.size(); ++i)
        worst = std::max(worst, std::abs(clip->samples[2 * i] - level * strings[i]));
    EXPECT_LE(worst, 2.0) << "samples apart, beyond the rounding of each string to 16 bits";
}

} // namespace
} // namespace plektaro::audio
