// The tuner with its real players, heard on the sound server's default sink. Skipped where no
// sound server runs; the test command starts one with a null sink.
#include "core/tunings.h"
#include "sound_server.h"
#include "tone_file.h"
#include "ui/toolkit/drawn.h"
#include "ui/toolkit/sound_player.h"
#include "ui/toolkit/windows.h"
#include "ui/tuner/tuner.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plektaro::ui {
namespace {

// The source that hears what the default sink plays.
QString defaultSinkMonitor() {
    QProcess pactl;
    pactl.start("pactl", {"get-default-sink"});
    pactl.waitForFinished(5000);
    return QString::fromLocal8Bit(pactl.readAllStandardOutput()).trimmed() + ".monitor";
}

template <class Condition> bool waitFor(Condition condition, int milliseconds = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < milliseconds)
        QTest::qWait(1);
    return condition();
}

constexpr int RecordRate = 44100;

// The frequency of the sound in `samples`: whole periods between the first and the last upward
// zero crossing from the first to the last sample louder than `threshold`.
double dominantFrequency(const std::vector<std::int16_t>& samples, int threshold) {
    std::size_t begin = samples.size();
    std::size_t end = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > threshold) {
            begin = std::min(begin, i);
            end = i;
        }
    }
    std::size_t first = 0;
    std::size_t last = 0;
    int periods = -1;
    for (std::size_t i = begin + 1; i <= end; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (periods < 0)
                first = i;
            last = i;
            ++periods;
        }
    }
    return periods > 0 ? periods * double(RecordRate) / double(last - first) : 0.0;
}

TEST(TunerSound, ClickingTheLowDStringPlaysItThroughTheSoundServer) {
    if (!test::soundServerRuns())
        GTEST_SKIP() << "no sound server: pactl info fails or XDG_RUNTIME_DIR has no pulse socket";

    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const double lowD = frequencyOf(StringSound::MediaPlayer7);
    ASSERT_TRUE(test::writeTone(dir.filePath("dropd.wav"), {.hz = lowD, .seconds = 3.0}));

    Tuner tuner; // the real players; only dropd.wav is there
    QDir::setCurrent(previous);
    tuner.show();
    const auto* player =
        dynamic_cast<const QtSoundPlayer*>(&tuner.player(StringSound::MediaPlayer7));
    ASSERT_NE(player, nullptr);
    const QSoundEffect* effect = player->effect();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(waitFor([effect] { return effect->status() != QSoundEffect::Loading; }));
    ASSERT_EQ(effect->status(), QSoundEffect::Ready);
    EXPECT_FALSE(effect->isPlaying()) << "silent until played";

    QProcess recorder;
    recorder.start("parec",
                   {"--device=" + defaultSinkMonitor(), "--raw", "--format=s16le", "--channels=1",
                    QString("--rate=%1").arg(RecordRate), "--latency-msec=20"});
    ASSERT_TRUE(recorder.waitForStarted());
    QTest::qWait(300); // the recorder connects; what it hears so far is silence

    tuner.menuItem("dd")->trigger();
    const Frame& panel = tuner.control<Frame>("Frame2");
    const QPoint inFrame = toPixels(tuner.control<Image>("Image8").place()).center();
    QTest::mouseClick(tuner.windowHandle(), Qt::LeftButton, {}, panel.mapTo(&tuner, inFrame));

    EXPECT_TRUE(waitFor([effect] { return effect->isPlaying(); }));
    // The monitor delivers in bursts, so listen until half a second of the tone has come.
    QByteArray pcm;
    std::vector<std::int16_t> samples;
    long loud = 0;
    const auto heardEnough = [&] {
        pcm += recorder.readAllStandardOutput();
        for (qsizetype at = qsizetype(samples.size()) * 2; at + 1 < pcm.size(); at += 2) {
            std::int16_t sample;
            std::memcpy(&sample, pcm.constData() + at, 2);
            samples.push_back(sample);
            loud += std::abs(sample) > 1000;
        }
        return loud > RecordRate / 2;
    };
    waitFor(heardEnough, 10000);
    recorder.kill();
    recorder.waitForFinished(3000);

    ASSERT_GT(samples.size(), std::size_t(RecordRate / 2)) << "the sink's monitor was recorded";
    int peak = 0;
    for (std::int16_t s : samples)
        peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 8000) << "a tone at half of full scale reached the sink";
    EXPECT_NEAR(dominantFrequency(samples, peak / 4), lowD, lowD * 0.03) << "and it is the low D";
}

} // namespace
} // namespace plektaro::ui
