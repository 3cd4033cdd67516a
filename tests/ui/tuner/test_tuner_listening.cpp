// The tuner listening through the sound server the test command starts: a string played into its
// null sink with paplay is the guitar, and the sink's monitor, picked in the Input menu, is the
// tuner's source. Run by hand without a server, these tests skip.
#include <plektaro/app/shell.h>
#include <plektaro/audio/tick.h>
#include <plektaro/tests/support/event_loop_wait.h>
#include <plektaro/tests/support/services.h>
#include <plektaro/tests/support/string_tone_wav.h>
#include <plektaro/tests/ui/tuner/recording_player.h>
#include <plektaro/tests/ui/tuner/sound_server.h>
#include <plektaro/tests/ui/tuner/tone_file.h>
#include <plektaro/ui/sound/sound_player.h>
#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/tuner/pitch_display.h>
#include <plektaro/ui/tuner/tuner.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace plektaro::screens {
namespace {

constexpr double StreamRate = 48000.0;

QString pactlOut(const QStringList& arguments) {
    QProcess pactl;
    pactl.start("pactl", arguments);
    pactl.waitForFinished(5000);
    return QString::fromLocal8Bit(pactl.readAllStandardOutput());
}

// The record streams on the server: ours is the only one while these tests run.
int recordStreams() {
    return int(pactlOut({"list", "short", "source-outputs"}).count('\n'));
}

// The server's index of the first record stream, which a new stream does not reuse.
QString firstRecordStream() {
    return pactlOut({"list", "short", "source-outputs"}).section('\t', 0, 0);
}

// What the display showed, every time it changed.
struct Shown {
    std::vector<Heard> changes;
    void look(const PitchDisplay& display) {
        if (changes.empty() || !(changes.back() == display.heard()))
            changes.push_back(display.heard());
    }
};

struct Listening : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<QProcess> guitar;
    QString monitor;
    test::Recorder strings; // string players that sound nothing, for the tests that need none

    void SetUp() override {
        PLEKTARO_NEED_SERVICE(test::soundServerRuns(), "no sound server: pactl info fails or "
                                                       "XDG_RUNTIME_DIR has no pulse socket");
        monitor = pactlOut({"get-default-sink"}).trimmed() + ".monitor";
    }
    void TearDown() override {
        if (guitar) {
            guitar->kill();
            guitar->waitForFinished(5000);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Picks the default sink's monitor in the Input menu, as a user would after opening it.
    void pickMonitor(Tuner& tuner) {
        auto* input = tuner.findChild<QMenu*>("input");
        ASSERT_NE(input, nullptr);
        emit input->aboutToShow();
        const QList<QAction*> sources = input->actions();
        ASSERT_FALSE(sources.empty());
        EXPECT_TRUE(sources.front()->isChecked()) << "the default source, first, is chosen";
        EXPECT_EQ(std::ranges::count_if(sources, [](QAction* a) { return a->isChecked(); }), 1);
        auto* found = tuner.findChild<QAction*>(monitor);
        ASSERT_NE(found, nullptr) << "no " << monitor.toStdString() << " in the Input menu";
        found->trigger();
        emit input->aboutToShow();
        EXPECT_TRUE(tuner.findChild<QAction*>(monitor)->isChecked()) << "the pick stays checked";
    }

    // Plays a ringing low E string, `detuneCents` off, into the default sink.
    void pluckLowE(double detuneCents, double seconds = 3.0) {
        const QString wav = dir.filePath("guitar.wav");
        ASSERT_TRUE(test::writeFloatWav(wav, test::ringingLowE(detuneCents, StreamRate, seconds),
                                        StreamRate));
        guitar = std::make_unique<QProcess>();
        guitar->start("paplay", {wav});
        ASSERT_TRUE(guitar->waitForStarted(5000));
    }

    // Runs events for `ms`, noting each change of the display.
    static void watch(const PitchDisplay& display, Shown& shown, int ms) {
        test::runEventsUntil(
            [&] {
                shown.look(display);
                return false;
            },
            ms);
    }
    static bool live(const Heard& h) {
        return h.kind == Heard::Kind::Note && !h.fading && !h.ownSound;
    }
};

// The display reads E2 +5.0 cents, to a fifth of a cent, in words for a screen reader too, and
// gives no in-tune tick for a string 5 cents off.
TEST_F(Listening, APluckedLowEFiveCentsSharpReadsE2AndFiveCents) {
    test::Recorder tick;
    Tuner tuner{strings.factory(), std::make_shared<preferences::Preferences>(),
                tick.factory()(QStringLiteral("tick"))};
    tuner.show();
    pickMonitor(tuner);
    tuner.menuItem("tick")->trigger();
    tuner.menuItem("listen")->trigger();
    ASSERT_TRUE(test::runEventsUntil([&] { return tuner.listening(); }, 5000));
    pluckLowE(5.0);
    const PitchDisplay& display = tuner.pitchDisplay();
    ASSERT_TRUE(test::runEventsUntil([&] { return live(display.heard()); }, 10000))
        << display.stateText().toStdString();
    // The settled part: from half a second after the first reading to the end of the string.
    test::runEventsUntil([] { return false; }, 500);
    Shown shown;
    watch(display, shown, 2000);
    int readings = 0;
    for (const Heard& h : shown.changes) {
        if (!live(h))
            continue;
        ++readings;
        EXPECT_EQ(noteNameOf(h.reading.note), "E2");
        EXPECT_EQ(h.reading.string, 1);
        EXPECT_NEAR(h.reading.cents, 5.0, 0.2);
    }
    EXPECT_GT(readings, 10);
    EXPECT_EQ(display.noteText(), "E2");
    EXPECT_EQ(display.stringText(), "String 1 · E2");
    // "+5.0 cents", a tenth from 5.0 either way: the number as the guitarist reads it.
    const QString cents = display.centsText();
    EXPECT_TRUE(cents.startsWith('+') && cents.endsWith(" cents")) << cents.toStdString();
    EXPECT_NEAR(cents.section(' ', 0, 0).toDouble(), 5.0, 0.2) << cents.toStdString();
    EXPECT_EQ(display.stateText(), "Sharp");
    EXPECT_TRUE(display.spoken().startsWith("E2, ") && display.spoken().endsWith(" cents sharp"))
        << display.spoken().toStdString();
    EXPECT_FALSE(tick.sounding("tick")) << "a string 5 cents sharp is not in tune";
}

// The real tick through the program's sound output, counted as it is told to play.
class CountedTick final : public sound::SoundPlayer {
public:
    explicit CountedTick(std::shared_ptr<audio::SoundOutput> output)
        : SoundPlayer(QStringLiteral("tick"))
        , tick_(QStringLiteral("tick"), audio::tickClip(), std::move(output)) {}
    void reset() override { tick_.reset(); }
    void play() override {
        ++plays;
        tick_.play();
    }
    double seconds() const override { return tick_.seconds(); }
    int plays = 0;

private:
    sound::ClipPlayer tick_;
};

// A string in tune ticks once as it settles, not again while it stays in tune; the tick, which
// the microphone hears too, does not upset the reading.
TEST_F(Listening, AStringThatSettlesInTuneTicksOnce) {
    auto output = std::make_shared<audio::SoundOutput>();
    auto counted = std::make_unique<CountedTick>(output);
    CountedTick& tick = *counted;
    Tuner tuner{strings.factory(), std::make_shared<preferences::Preferences>(),
                std::move(counted)};
    tuner.show();
    pickMonitor(tuner);
    tuner.menuItem("tick")->trigger();
    tuner.menuItem("listen")->trigger();
    ASSERT_TRUE(test::runEventsUntil([&] { return tuner.listening() && output->isOpen(); }, 5000));
    pluckLowE(0.0);
    ASSERT_TRUE(test::runEventsUntil([&] { return tick.plays > 0; }, 10000));
    const PitchDisplay& display = tuner.pitchDisplay();
    Shown shown;
    watch(display, shown, 2000);
    EXPECT_EQ(tick.plays, 1);
    for (const Heard& h : shown.changes) {
        EXPECT_TRUE(live(h)) << display.stateText().toStdString();
        EXPECT_EQ(noteNameOf(h.reading.note), "E2");
        EXPECT_TRUE(h.reading.inTune()) << h.reading.cents;
    }
}

// While the tuner's own string sounds (key 6, the high E), the display keeps the guitar's reading,
// marked, and never shows the high E as the guitar's; once the sound has rung out, the guitar's
// string reads again.
TEST_F(Listening, AStringOfTheTunerClickedWhileListeningIsNotShownAsTheGuitar) {
    constexpr double HighESeconds = 1.0;
    ASSERT_TRUE(test::writeTone(dir.filePath("hie.wav"),
                                {.hz = frequencyOf(StringSound::HighE), .seconds = HighESeconds}));
    auto output = std::make_shared<audio::SoundOutput>();
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    Tuner tuner{sound::wavFilePlayers(output), std::make_shared<preferences::Preferences>()};
    QDir::setCurrent(previous);
    tuner.show();
    pickMonitor(tuner);
    tuner.menuItem("listen")->trigger();
    ASSERT_TRUE(test::runEventsUntil([&] { return tuner.listening() && output->isOpen(); }, 5000));
    pluckLowE(0.0, 6.0);
    const PitchDisplay& display = tuner.pitchDisplay();
    ASSERT_TRUE(test::runEventsUntil(
        [&] { return live(display.heard()) && display.noteText() == "E2"; }, 10000));

    QTest::keyClick(&tuner, Qt::Key_6);
    EXPECT_TRUE(display.heard().ownSound);
    Shown shown;
    watch(display, shown, int(1000 * HighESeconds) + 1500);
    bool marked = false;
    for (const Heard& h : shown.changes) {
        marked = marked || h.ownSound;
        if (h.kind == Heard::Kind::Note && !h.ownSound) {
            EXPECT_EQ(noteNameOf(h.reading.note), "E2") << "the high E shown as the guitar's";
        }
    }
    EXPECT_TRUE(marked);
    EXPECT_TRUE(live(display.heard())) << display.stateText().toStdString();
    EXPECT_EQ(display.noteText(), "E2");
}

// A source that is not there: "No input", and the strings and tunings go on working.
TEST_F(Listening, NoSourceSaysNoInputAndTheTunerWorksOn) {
    const QByteArray previous = qgetenv("PULSE_SOURCE");
    qputenv("PULSE_SOURCE", "plektaro.no.such.source");
    test::Recorder players;
    {
        Tuner tuner{players.factory(), std::make_shared<preferences::Preferences>()};
        tuner.show();
        tuner.menuItem("listen")->trigger();
        EXPECT_TRUE(test::runEventsUntil(
            [&] { return tuner.pitchDisplay().stateText() == "No input"; }, 5000));
        EXPECT_EQ(recordStreams(), 0);
        QTest::keyClick(&tuner, Qt::Key_2);
        EXPECT_TRUE(players.sounding("A.wav"));
        tuner.menuItem("dadgad")->trigger();
        QTest::keyClick(&tuner, Qt::Key_6);
        EXPECT_TRUE(players.sounding("dadgadd.wav"));
    }
    if (previous.isNull())
        qunsetenv("PULSE_SOURCE");
    else
        qputenv("PULSE_SOURCE", previous);
}

// The record stream, as the server sees it, exists only while Listen is checked and the tuner is
// on view: it goes when the tuner is left, comes back when it is shown again, goes when it is
// closed, and a tuner opened afresh does not listen.
TEST_F(Listening, TheRecordStreamIsOpenOnlyWhileTheTunerListensOnView) {
    test::Recorder players;
    app::Shell shell{[&players](ScreenId id, std::shared_ptr<audio::SoundOutput> sound,
                                std::shared_ptr<preferences::Preferences> choices)
                         -> std::unique_ptr<toolkit::Form> {
                         if (id == ScreenId::Tuner)
                             return std::make_unique<Tuner>(players.factory(), std::move(choices));
                         return app::makeScreen(id, std::move(sound), std::move(choices));
                     },
                     [] {}};
    shell.start();
    const auto tuner = [&] { return static_cast<Tuner*>(shell.screen(ScreenId::Tuner)); };
    const auto openTuner = [&] {
        emit shell.screen(ScreenId::MainMenu)->control<toolkit::Label>("Label4").clicked();
    };
    const auto streams = [](int n) {
        return test::runEventsUntil([n] { return recordStreams() == n; }, 5000);
    };

    openTuner();
    ASSERT_NE(tuner(), nullptr);
    EXPECT_TRUE(streams(0)) << "opening the tuner opens no microphone";
    tuner()->menuItem("listen")->trigger();
    EXPECT_TRUE(streams(1));
    // A source picked while listening: the stream is made anew, on it.
    const QString before = firstRecordStream();
    pickMonitor(*tuner());
    EXPECT_TRUE(test::runEventsUntil(
        [&] { return recordStreams() == 1 && firstRecordStream() != before; }, 5000));
    tuner()->menuItem("listen")->trigger();
    EXPECT_TRUE(streams(0)) << "unchecked";
    tuner()->menuItem("listen")->trigger();
    EXPECT_TRUE(streams(1));

    tuner()->menuItem("btm")->trigger(); // Back to Main: hidden
    EXPECT_TRUE(streams(0)) << "hidden";
    openTuner();
    EXPECT_TRUE(tuner()->menuItem("listen")->isChecked());
    EXPECT_TRUE(streams(1)) << "shown again, still checked";

    emit tuner()->closeRequested();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(streams(0)) << "closed";
    openTuner();
    EXPECT_FALSE(tuner()->menuItem("listen")->isChecked()) << "a fresh tuner";
    EXPECT_TRUE(streams(0));
}

} // namespace
} // namespace plektaro::screens
