// The tuner with its real players, heard on the sound server's default sink. The test command
// starts a server with a null sink; run by hand without one, these tests skip.
#include <plektaro/core/tunings.h>
#include <plektaro/tests/support/event_loop_wait.h>
#include <plektaro/tests/support/services.h>
#include <plektaro/tests/ui/tuner/sink_recorder.h>
#include <plektaro/tests/ui/tuner/sound_server.h>
#include <plektaro/tests/ui/tuner/tone_file.h>
#include <plektaro/ui/sound/sound_player.h>
#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/toolkit/windows.h>
#include <plektaro/ui/tuner/tuner.h>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plektaro::screens {

using namespace toolkit;
namespace {

constexpr int Loud = 3000; // the tones are at half of full scale, 16384
constexpr std::size_t Window = 256;
// The longest quiet that still counts as inside one sound: a hole this long is heard.
constexpr double MaxGapSeconds = 0.01;

std::string describe(const std::vector<test::Run>& runs, const std::vector<std::int16_t>& heard) {
    std::string text = "sounds heard (start s, length s, Hz):";
    for (const test::Run& run : runs)
        text += " (" + std::to_string(double(run.begin) / test::RecordRate) + ", " +
                std::to_string(run.seconds()) + ", " +
                std::to_string(test::frequencyIn(heard, run.begin, run.end)) + ")";
    return text;
}

void runEventsFor(int ms) {
    test::runEventsUntil([] { return false; }, ms);
}

// A tuner made in a folder of the given tones, shown, with a recorder on the sink that was
// started before it.
struct TunerOnTheSink : test::OnTheSink {
    QTemporaryDir dir;
    std::unique_ptr<Tuner> tuner;

    void makeTuner(std::initializer_list<std::pair<std::string_view, test::Tone>> tones) {
        for (const auto& [file, tone] : tones)
            ASSERT_TRUE(test::writeTone(
                dir.filePath(QString::fromUtf8(file.data(), qsizetype(file.size()))), tone));
        const QString previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        tuner = std::make_unique<Tuner>(sound::wavFilePlayers(output),
                                        std::make_shared<preferences::Preferences>());
        QDir::setCurrent(previous);
        tuner->show();
        ASSERT_TRUE(test::runEventsUntil([this] { return output->isOpen(); }, 5000));
        // A guitarist's first click comes a while after the tuner opened: one within the new
        // stream's lead-in would sound at its end (TheFirstSoundOfANewOutput… shows that).
        runEventsFor(audio::SoundOutput::LeadInMs);
    }

    // What is heard from now on is the test's: anything the sink delivers late from before the
    // tuner was clicked is not.
    void startListening() {
        recorder->read();
        recorder->forget();
    }

    void click(std::string_view image) {
        const Image& picture = tuner->control<Image>(image);
        const Frame& panel = tuner->control<Frame>("Frame1");
        const QPoint inFrame = toPixels(picture.place()).center();
        QTest::mouseClick(tuner->windowHandle(), Qt::LeftButton, {},
                          panel.mapTo(tuner.get(), inFrame));
    }

    // Listens on until the recording has been quiet for `quietMs` after its last sound.
    std::vector<test::Run> listenUntilQuiet(int quietMs) {
        test::runEventsUntil(
            [&] {
                recorder->read();
                const auto runs = test::soundingRuns(recorder->samples(), Loud, Window);
                return !runs.empty() && recorder->samples().size() - runs.back().end >
                                            std::size_t(quietMs * test::RecordRate / 1000);
            },
            15000);
        return test::soundingRuns(recorder->samples(), Loud, Window);
    }
};

// Clicking one string again and again sounds it every time, from its first sample to its last,
// without a hole: a gap of MaxGapSeconds inside a sound splits it in two.
TEST_F(TunerOnTheSink, OneStringClickedTwentyTimesSoundsTwentyTimesWhole) {
    constexpr double Seconds = 0.3;
    constexpr int Clicks = 20;
    makeTuner({
        {"ook.wav", {.hz = 220, .seconds = Seconds}}
    });
    for (int i = 0; i < Clicks; ++i) {
        click("Image1");
        runEventsFor(500);
    }
    const std::vector<test::Run> runs = listenUntilQuiet(300);
    const std::vector<test::Heard> sounds = test::soundsHeard(runs, MaxGapSeconds);
    ASSERT_EQ(sounds.size(), std::size_t(Clicks)) << describe(runs, recorder->samples());
    for (const test::Heard& sound : sounds) {
        SCOPED_TRACE(describe(runs, recorder->samples()));
        EXPECT_NEAR(sound.loudSeconds, Seconds, 0.015) << "the whole sound";
        EXPECT_NEAR(test::frequencyIn(recorder->samples(), sound.begin, sound.end), 220, 1.0);
    }
}

// A second string clicked while the first sounds cuts the first off and sounds in its place.
TEST_F(TunerOnTheSink, ASecondStringCutsTheFirstOff) {
    makeTuner({
        {"ook.wav", {.hz = 200, .seconds = 2.0}},
        {"A.wav",   {.hz = 500, .seconds = 0.6}}
    });
    QElapsedTimer between;
    click("Image1");
    between.start();
    runEventsFor(300);
    const double firstSeconds = double(between.elapsed()) / 1000; // a busy machine takes longer
    click("Image2");
    const std::vector<test::Run> runs = listenUntilQuiet(300);
    const std::vector<test::Heard> sounds = test::soundsHeard(runs, MaxGapSeconds);
    ASSERT_EQ(sounds.size(), 1u) << describe(runs, recorder->samples());
    const test::Heard& heard = sounds.front();
    // The first string at least until the second click (later if the busy machine held the
    // click back), with no hole, then all of the second: not the first's two seconds.
    EXPECT_GE(heard.loudSeconds, firstSeconds + 0.6 - 0.015) << "a string cut short";
    EXPECT_LT(heard.loudSeconds, 2.0) << "the first string played on to its end";
    const std::size_t tenth = test::RecordRate / 10;
    EXPECT_NEAR(
        test::frequencyIn(recorder->samples(), heard.begin + tenth / 2, heard.begin + 2 * tenth),
        200, 2);
    EXPECT_NEAR(
        test::frequencyIn(recorder->samples(), heard.end - 4 * tenth, heard.end - tenth / 2), 500,
        2);
}

// The low D of the Drop D panel reaches the sink whole, at its pitch.
TEST_F(TunerOnTheSink, TheDropDPanelPlaysTheLowD) {
    const double lowD = frequencyOf(StringSound::LowD);
    makeTuner({
        {"dropd.wav", {.hz = lowD, .seconds = 1.0}}
    });
    tuner->menuItem("dd")->trigger();
    const Image& picture = tuner->control<Image>("Image8");
    const Frame& panel = tuner->control<Frame>("Frame2");
    startListening();
    QTest::mouseClick(tuner->windowHandle(), Qt::LeftButton, {},
                      panel.mapTo(tuner.get(), toPixels(picture.place()).center()));
    const std::vector<test::Run> runs = listenUntilQuiet(200);
    const std::vector<test::Heard> sounds = test::soundsHeard(runs, MaxGapSeconds);
    ASSERT_EQ(sounds.size(), 1u) << describe(runs, recorder->samples());
    EXPECT_NEAR(sounds[0].loudSeconds, 1.0, 0.015);
    const test::Run& longest = *std::ranges::max_element(runs, {}, &test::Run::seconds);
    EXPECT_NEAR(test::frequencyIn(recorder->samples(), longest.begin, longest.end), lowD,
                lowD * 0.005);
}

// The first sound of an output whose stream is new comes whole from its first sample, whether it
// was started while the stream was being opened or just after: its first 50 ms (louder than the
// rest) are heard for all their length, and so is the whole second.
TEST_F(TunerOnTheSink, TheFirstSoundOfANewOutputComesWholeFromItsFirstSample) {
    constexpr double HeadSeconds = 0.05;
    constexpr int HeadLevel = 16000;
    constexpr int BodyLevel = 8000;
    auto clip = std::make_shared<audio::Clip>();
    const auto frames = std::size_t(audio::OutputRate);
    for (std::size_t i = 0; i < frames; ++i) {
        const int level = i < std::size_t(HeadSeconds * audio::OutputRate) ? HeadLevel : BodyLevel;
        const auto v =
            std::int16_t(level * std::sin(2 * M_PI * 220.0 * double(i) / audio::OutputRate));
        clip->samples.insert(clip->samples.end(), {v, v});
    }
    for (const bool waitUntilOpen : {false, true}) {
        SCOPED_TRACE(waitUntilOpen ? "started once the stream was open" : "started at once");
        startListening();
        {
            audio::SoundOutput fresh;
            fresh.open();
            if (waitUntilOpen) {
                ASSERT_TRUE(test::runEventsUntil([&] { return fresh.isOpen(); }, 5000));
            }
            fresh.play(clip);
            const std::vector<test::Run> runs = listenUntilQuiet(300);
            const std::vector<test::Heard> sounds = test::soundsHeard(runs, MaxGapSeconds);
            ASSERT_EQ(sounds.size(), 1u) << describe(runs, recorder->samples());
            EXPECT_NEAR(sounds[0].loudSeconds, 1.0, 0.005);
            const std::vector<test::Run> head =
                test::soundingRuns(recorder->samples(), (HeadLevel + BodyLevel) / 2, Window);
            ASSERT_FALSE(head.empty());
            EXPECT_NEAR(head.front().seconds(), HeadSeconds, 0.006) << "its first samples";
        }
    }
}

} // namespace
} // namespace plektaro::screens
