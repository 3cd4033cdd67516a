// The chord chart's strums and the scale viewer's runs with their real players, heard on the sound
// server's default sink. The test command starts a server with a null sink; run by hand without
// one, these tests skip.
//
// How a strum is told apart. Its strings start StrumGapSeconds (35 ms) apart and ring on, so at
// any moment several sound together and no stretch holds one string alone: a pitch read from a
// window of the recording reads a mix. But each string's sound is known to the sample: string k
// of the strum is pluckedString(frequencyOf(note k), PhraseSeed + k), scaled (audio/phrase.h), so
// a matched filter finds it among the others (sound_analysis.h). For each string:
//   - its first AttackSeconds, filtered over every lag around the strum's onset, peak where the
//     string starts. A plucked string repeats itself every period, so the filter's neighbouring
//     peaks, a period either side, come close; the attack, where the string still changes from
//     one period to the next, is what lifts the true start above them, hence a short filter.
//     Each start must lie where the strum puts it, k gaps after the first string's, to the
//     sample: the notes in their order, at their time. (The filters look between the samples
//     too, a quarter of one apart: on a server that converts the rate, the recording is the
//     strum moved by a part of a sample.) The peak scores at least AttackFloor:
//     the string shares its stretch with up to five others of its level, so 1 is out of reach.
//   - its first PitchSeconds score at that start, and the same string a semitone higher or
//     lower, from the same noise, scores at most WrongShare of that at any lag of the search:
//     the pitch is the note's, not a neighbour's. (Not nothing: a semitone off can land on a
//     harmonic of another string of the chord, a fifth or an octave away.)
// Then the strings at their starts, summed at one level, match the recording from the first
// start to the end of the judged stretch (the last string's PitchSeconds) with a normalized
// correlation of at least WholeFloor: nothing else sounds. A string left out, one too many or one
// at a wrong pitch brings it to about 0.9 or below.
//
// Every test hears its phrase while the machine is kept busy (see OnTheSink), and a dropout of
// the sink anywhere inside the phrase fails it: the output queues what it knows far ahead, so a
// hole in the sound is its fault.
//
// A run has one note at a time, so each step is read on its own: McLeod's pitch estimate of the
// stretch between one note's damping and the next one's start, in cents off the expected note.
#include <plektaro/audio/phrase.h>
#include <plektaro/audio/plucked_string.h>
#include <plektaro/core/chord_library.h>
#include <plektaro/core/fretboard.h>
#include <plektaro/core/pitch.h>
#include <plektaro/tests/support/event_loop_wait.h>
#include <plektaro/tests/support/services.h>
#include <plektaro/tests/support/sound_analysis.h>
#include <plektaro/tests/ui/scale_viewer/scale_viewer_test_files.h>
#include <plektaro/tests/ui/tuner/sink_recorder.h>
#include <plektaro/tests/ui/tuner/sound_server.h>
#include <plektaro/ui/chord_chart/chord_chart.h>
#include <plektaro/ui/chord_chart/chord_chart_layout.h>
#include <plektaro/ui/scale_viewer/scale_viewer.h>
#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/toolkit/windows.h>

#include <QAbstractItemView>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plektaro::screens {

using namespace toolkit;
namespace {

constexpr int Loud = 2000; // a phrase peaks at -3 dBFS, 23000
constexpr std::size_t Window = 256;
// Below what a string still rings at before its fade-out: heard this quiet for QuietSeconds,
// the phrase has ended.
constexpr int Quiet = 30;
constexpr double QuietSeconds = 0.3;

constexpr double SearchMarginSeconds = 0.03; // around the strum, where the filters look
constexpr double AttackSeconds = 0.1;
constexpr double AttackFloor = 0.35;
constexpr double PitchSeconds = 1.0;
constexpr double WrongShare = 0.5;
constexpr double WholeFloor = 0.98;
constexpr std::size_t DropoutSamples = 32;
// Where a run note is read: after the previous note's damping and clear of the next note, with
// room for an onset read a few milliseconds late.
constexpr double RunLeadSeconds = audio::DampSeconds + 0.02;
constexpr double RunTailSeconds = 0.03;
constexpr double RunNoteCents = 5;
// Where a pitch is looked for: from below the lowest string (so a note read an octave low would
// show) to well above the highest note played.
constexpr double LowestPitchHz = 60;
constexpr double HighestPitchHz = 1000;

std::size_t samplesOf(double seconds) {
    return std::size_t(std::lround(seconds * test::RecordRate));
}

double msOf(std::size_t samples) {
    return 1000.0 * double(samples) / test::RecordRate;
}

// String `k` of a phrase at `note`, alone; its first `seconds` if given.
std::vector<double> stringAlone(MidiNote note, std::size_t k, double seconds = audio::ToneSeconds) {
    const std::vector<std::int16_t> s =
        audio::pluckedString(frequencyOf(note), audio::PhraseSeed + std::uint32_t(k));
    return {s.begin(), s.begin() + std::ptrdiff_t(std::min(s.size(), samplesOf(seconds)))};
}

// One phrase as heard, from a little before its onset to its end, and its dropouts: where a
// stream misses its turn, the sink plays exact silence, so a stretch of at least DropoutSamples
// exact zeros inside the phrase is one.
struct HeardPhrase {
    std::vector<double> samples;
    std::size_t onset = 0; // the first loud sample, less the echo (see soundsHeard)
    std::size_t dropouts = 0;
    std::size_t longestDropout = 0;       // samples
    std::optional<std::size_t> firstDrop; // where the first dropout begins
};

std::string describe(const HeardPhrase& phrase) {
    std::string text = "onset " + std::to_string(msOf(phrase.onset)) + " ms into " +
                       std::to_string(msOf(phrase.samples.size())) + " ms, " +
                       std::to_string(phrase.dropouts) + " dropouts";
    if (phrase.firstDrop)
        text += ", the first at " + std::to_string(msOf(*phrase.firstDrop)) + " ms, the longest " +
                std::to_string(msOf(phrase.longestDropout)) + " ms";
    return text;
}

// The end of the stretch a strum of `strings` strings is judged on: the last string's
// PitchSeconds.
std::size_t judgedEnd(const HeardPhrase& phrase, std::size_t strings) {
    return phrase.onset + (strings - 1) * samplesOf(audio::StrumGapSeconds) +
           samplesOf(PitchSeconds) + samplesOf(SearchMarginSeconds);
}

std::optional<HeardPhrase> phraseIn(const std::vector<std::int16_t>& heard) {
    const std::vector<test::Heard> sounds =
        test::soundsHeard(test::soundingRuns(heard, Loud, Window));
    if (sounds.empty())
        return std::nullopt;
    const std::size_t onset = sounds.front().begin;
    std::size_t end = heard.size();
    while (end > onset && std::abs(int(heard[end - 1])) <= Quiet)
        --end;
    HeardPhrase phrase;
    const std::size_t from = onset - std::min(onset, samplesOf(SearchMarginSeconds));
    phrase.onset = onset - from;
    phrase.samples.assign(heard.begin() + std::ptrdiff_t(from),
                          heard.begin() + std::ptrdiff_t(end));
    for (std::size_t i = onset; i < end;) {
        std::size_t zeros = 0;
        while (i + zeros < end && heard[i + zeros] == 0)
            ++zeros;
        if (zeros >= DropoutSamples) {
            if (!phrase.firstDrop)
                phrase.firstDrop = i - from;
            ++phrase.dropouts;
            phrase.longestDropout = std::max(phrase.longestDropout, zeros);
        }
        i += std::max<std::size_t>(zeros, 1);
    }
    return phrase;
}

// The matched filters of a strum's strings, over the lags around its onset.
class StrumSearch {
public:
    StrumSearch(const HeardPhrase& phrase, std::size_t strings)
        : samples_(phrase.samples)
        , first_(phrase.onset - std::min(phrase.onset, samplesOf(SearchMarginSeconds)))
        , filter_(phrase.samples, first_,
                  (strings - 1) * samplesOf(audio::StrumGapSeconds) +
                      2 * samplesOf(SearchMarginSeconds),
                  samplesOf(std::max(AttackSeconds, PitchSeconds))) {}

    // Where a pattern scores best: from `at` on, delayed by `delay` of a sample.
    struct Peak {
        std::size_t at;
        double delay;
        double score;
        double start() const { return double(at) + delay; }
    };
    // Where the filter of `pattern` scores best, to a quarter of a sample, and that score.
    Peak best(std::span<const double> pattern) const {
        Peak peak{first_, 0.0, -1.0};
        for (const double delay : Delays) {
            const Peak at = best(pattern, delay);
            if (at.score > peak.score)
                peak = at;
        }
        return peak;
    }
    // The same with the pattern delayed by `delay` only.
    Peak best(std::span<const double> pattern, double delay) const {
        const std::vector<double> score = filter_.scores(pattern, delay);
        const auto top = std::ranges::max_element(score);
        return {first_ + std::size_t(top - score.begin()), delay, *top};
    }
    // The score of `pattern` placed where `peak` lies.
    double scoreAt(std::span<const double> pattern, const Peak& peak) const {
        return filter_.scores(pattern, peak.delay)[peak.at - first_];
    }
    // The filter's score at `at` alone.
    double scoreAt(std::span<const double> pattern, std::size_t at) const {
        if (at >= samples_.size())
            return 0.0;
        return test::correlation(std::span(samples_).subspan(at), pattern);
    }

private:
    // A strum heard through a rate conversion and back lies between the samples: where the
    // filter looks only at whole samples, a string's true start, half a sample away, can score
    // below the same string one period on, closer to a sample (its period is no whole number of
    // samples), and the start would be read a period late.
    static constexpr std::array<double, 4> Delays{0.0, 0.25, 0.5, 0.75};

    const std::vector<double>& samples_;
    std::size_t first_;
    test::MatchedFilter filter_;
};

// The strum of `notes` is what `phrase` holds (see the top of this file). Returns the score of
// each string's attack at its start.
std::vector<double> expectStrum(const HeardPhrase& phrase, const std::vector<MidiNote>& notes) {
    SCOPED_TRACE(describe(phrase));
    EXPECT_EQ(phrase.dropouts, 0u) << "a hole in the strum";
    const StrumSearch search(phrase, notes.size());
    const std::size_t gap = samplesOf(audio::StrumGapSeconds);

    std::vector<StrumSearch::Peak> starts;
    std::vector<double> attackScores;
    for (std::size_t k = 0; k < notes.size(); ++k) {
        const StrumSearch::Peak attack = search.best(stringAlone(notes[k], k, AttackSeconds));
        starts.push_back(attack);
        attackScores.push_back(attack.score);
        const std::vector<double> pitch = stringAlone(notes[k], k, PitchSeconds);
        const double own = search.scoreAt(pitch, attack);
        SCOPED_TRACE("string " + std::to_string(k + 1) + " of the strum, note " +
                     std::to_string(notes[k]) + ": starts " +
                     std::to_string(1000.0 * attack.start() / test::RecordRate) +
                     " ms in, its attack scores " + std::to_string(attack.score) + ", its " +
                     std::to_string(PitchSeconds) + " s " + std::to_string(own));
        EXPECT_NEAR(attack.start() - starts.front().start(), double(k * gap), 1.0)
            << "it starts " << k << " strum gaps after the first string";
        EXPECT_GE(attack.score, AttackFloor);
        for (int semitones : {-1, 1}) {
            // (Between the samples where the string lies: the strum is moved as one.)
            const StrumSearch::Peak wrong =
                search.best(stringAlone(notes[k] + semitones, k, PitchSeconds), attack.delay);
            EXPECT_LE(wrong.score, WrongShare * own)
                << "the string " << semitones << " semitone off scores " << wrong.score << " at "
                << msOf(wrong.at) << " ms";
        }
    }

    // The strings summed where they were found, against all that was heard from the first on.
    // (Each the nearest whole sample after the first, and all of them between the samples
    // where the first one lies.)
    const std::size_t from = starts.front().at;
    std::vector<double> strings(
        std::min(judgedEnd(phrase, notes.size()), phrase.samples.size()) - from, 0.0);
    for (std::size_t k = 0; k < notes.size(); ++k) {
        const std::vector<double> alone = stringAlone(notes[k], k);
        const auto at = std::size_t(std::lround(starts[k].start() - starts.front().start()));
        for (std::size_t i = 0; i < alone.size() && at + i < strings.size(); ++i)
            strings[at + i] += alone[i];
    }
    EXPECT_GE(search.scoreAt(test::delayed(strings, starts.front().delay), from), WholeFloor)
        << "the strings do not account for all that is heard";
    return attackScores;
}

// The attack of `note` as string `k` scores at most `most` anywhere around the strum of `strings`
// strings that `phrase` holds.
void expectAbsent(const HeardPhrase& phrase, std::size_t strings, MidiNote note, std::size_t k,
                  double most) {
    const StrumSearch::Peak peak =
        StrumSearch(phrase, strings).best(stringAlone(note, k, AttackSeconds));
    EXPECT_LE(peak.score, most) << "note " << note << " scores " << peak.score << " at "
                                << msOf(peak.at) << " ms";
}

// The run of `notes` is what `phrase` holds: each note at its pitch in its step, and after the
// last step the last note ringing on alone.
void expectRun(const HeardPhrase& phrase, const std::vector<MidiNote>& notes) {
    SCOPED_TRACE(describe(phrase));
    EXPECT_EQ(phrase.dropouts, 0u) << "a hole in the run";
    const std::size_t step = samplesOf(audio::RunStepSeconds);
    for (std::size_t k = 0; k <= notes.size(); ++k) {
        const bool ringing = k == notes.size();
        const MidiNote note = notes[ringing ? k - 1 : k];
        const std::size_t begin = phrase.onset + k * step + samplesOf(RunLeadSeconds);
        const std::size_t end = phrase.onset + (k + 1) * step - samplesOf(RunTailSeconds);
        SCOPED_TRACE(
            (ringing ? "after the last step, note " : "step " + std::to_string(k + 1) + ", note ") +
            std::to_string(note) + ", from " + std::to_string(msOf(begin)) + " ms");
        ASSERT_LE(end, phrase.samples.size()) << "the recording ends early";
        const std::optional<double> hz =
            test::pitchOf(std::span(phrase.samples).subspan(begin, end - begin), test::RecordRate,
                          LowestPitchHz, HighestPitchHz);
        ASSERT_TRUE(hz) << "no pitch";
        EXPECT_NEAR(test::centsBetween(*hz, frequencyOf(note)), 0, RunNoteCents) << *hz << " Hz";
    }
}

// A recorder on the sink, started before any screen, and a way to hear what a click starts.
struct PhrasesOnTheSink : test::OnTheSink {
    void showConnected(QWidget& screen) {
        screen.show();
        ASSERT_TRUE(test::runEventsUntil([this] { return output->isOpen(); }, 5000));
    }

    // Takes in what the sink played while nothing read it: working out what the last sound was
    // keeps the event loop away for seconds, and all the while the server keeps what it played,
    // to hand it over at once on the next read. Reads until a read brings a moment's worth only.
    void catchUp() {
        constexpr double Moment = 0.05;
        int smallReads = 0;
        for (int reads = 0; reads < 10000 && smallReads < 2; ++reads) {
            recorder->waitForData(100);
            smallReads = recorder->read() < samplesOf(Moment) ? smallReads + 1 : 0;
        }
    }

    // Runs `act`, then records until what it started has ended: something loud, then quiet for
    // QuietSeconds. Returns what was heard from `act` on.
    std::vector<std::int16_t> hear(const std::function<void()>& act, int timeoutMs) {
        catchUp();
        recorder->forget();
        act();
        std::size_t scanned = 0;
        std::optional<std::size_t> lastLoud;
        std::optional<std::size_t> lastAboveQuiet;
        const bool ended = test::runEventsUntil(
            [&] {
                recorder->read();
                const std::vector<std::int16_t>& s = recorder->samples();
                for (; scanned < s.size(); ++scanned) {
                    const int level = std::abs(int(s[scanned]));
                    if (level > Loud)
                        lastLoud = scanned;
                    if (level > Quiet)
                        lastAboveQuiet = scanned;
                }
                return lastLoud && s.size() - *lastAboveQuiet > samplesOf(QuietSeconds);
            },
            timeoutMs);
        EXPECT_TRUE(ended) << (lastLoud ? "the sound did not end" : "nothing loud was heard");
        return recorder->samples();
    }
};

// ---- The chord chart ----------------------------------------------------------------------------

struct StrumOnTheSink : PhrasesOnTheSink {
    std::unique_ptr<ChordChart> chart;

    void SetUp() override {
        PhrasesOnTheSink::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        chart = std::make_unique<ChordChart>(sound::synthPhrasePlayers(output),
                                             std::make_shared<preferences::Preferences>());
        chart->loadHandling();
        showConnected(*chart);
    }

    void choose(const QString& item) {
        ComboBox& combo = chart->control<ComboBox>(chord_chart::pickerOf(ChordList::CToF).control);
        combo.showPopup();
        QAbstractItemView* view = combo.view();
        const QModelIndex entry = combo.model()->index(combo.findText(item), 0);
        view->scrollTo(entry);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(entry).center());
        ASSERT_EQ(chart->control<Label>("Label22").caption(), item);
    }

    // Clicks the diagram's empty part, right of the strings, and hears the strum.
    std::optional<HeardPhrase> strum() {
        const Frame& diagram = chart->control<Frame>("Frame1");
        const QPoint at = diagram.mapTo(chart.get(), toPixels(Point{3600, 3000}));
        return phraseIn(
            hear([&] { QTest::mouseClick(chart->windowHandle(), Qt::LeftButton, {}, at); }, 10000));
    }
};

TEST_F(StrumOnTheSink, CMajorSoundsItsFiveStringsLowToHigh) {
    choose(QStringLiteral("C Major"));
    const std::optional<HeardPhrase> heard = strum();
    ASSERT_TRUE(heard) << "nothing heard";
    expectStrum(*heard, {48, 52, 55, 60, 64}); // C3 E3 G3 C4 E4
}

// E Major rings its low E open; with the box unticked, the other five sound and E2 does not.
TEST_F(StrumOnTheSink, TheLowEBoxDecidesWhetherE2Sounds) {
    choose(QStringLiteral("E Major"));
    std::vector<double> attacks;
    {
        SCOPED_TRACE("ticked");
        const std::optional<HeardPhrase> ticked = strum();
        ASSERT_TRUE(ticked) << "nothing heard";
        attacks = expectStrum(*ticked, {40, 47, 52, 56, 59, 64}); // E2 B2 E3 G#3 B3 E4
    }

    QTest::mouseClick(&chart->control<CheckBox>("Check1"), Qt::LeftButton);
    ASSERT_FALSE(chart->control<CheckBox>("Check1").isChecked());
    SCOPED_TRACE("unticked");
    const std::optional<HeardPhrase> unticked = strum();
    ASSERT_TRUE(unticked) << "nothing heard";
    expectStrum(*unticked, {47, 52, 56, 59, 64});
    // E2 as it sounded in the ticked strum, the first string, is nowhere near as strong here.
    expectAbsent(*unticked, 6, 40, 0, attacks.front() / 2);
}

// ---- The scale viewer ---------------------------------------------------------------------------

struct RunOnTheSink : PhrasesOnTheSink {
    QTemporaryDir folder;
    QString previous = QDir::currentPath();
    std::unique_ptr<ScaleViewer> viewer;

    void SetUp() override {
        PhrasesOnTheSink::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(QDir::setCurrent(folder.path()));
        viewer = std::make_unique<ScaleViewer>(sound::synthPhrasePlayers(output),
                                               std::make_shared<preferences::Preferences>());
        viewer->loadHandling();
        showConnected(*viewer);
    }
    void TearDown() override { QDir::setCurrent(previous); }
};

TEST_F(RunOnTheSink, DorianInESoundsItsFifteenNotesUpAndDown) {
    testfiles::writeFile("DorianE.bmp",
                         testfiles::encoded(testfiles::quartered({40, 20}, Qt::red)));
    viewer->control<ComboBox>("Combo1").setText(QStringLiteral("Dorian"));
    viewer->control<ComboBox>("Combo2").setText(QStringLiteral("E"));
    viewer->control<CommandButton>("Command1").click();
    ASSERT_FALSE(viewer->control<PictureBox>("Minorx").picture().isNull());

    const PictureBox& picture = viewer->control<PictureBox>("Minorx");
    const QPoint at = picture.mapTo(viewer.get(), picture.rect().center());
    const std::optional<HeardPhrase> heard = phraseIn(
        hear([&] { QTest::mouseClick(viewer->windowHandle(), Qt::LeftButton, {}, at); }, 15000));
    ASSERT_TRUE(heard) << "nothing heard";
    // E3 F#3 G3 A3 B3 C#4 D4 E4 and down again.
    expectRun(*heard, {52, 54, 55, 57, 59, 61, 62, 64, 62, 61, 59, 57, 55, 54, 52});
}

} // namespace
} // namespace plektaro::screens
