// Time from a click on a string to its sound playing: the picture's click handler runs (reset
// all nine players, press, play, release), then the event loop is polled until QSoundEffect
// reports that it plays. Each click is timed on its own and the median reported.
//
// Needs a sound server (the test command's null sink, see scripts/test-services.sh): without
// one QSoundEffect reports playing at once and proves nothing, so the benchmarks refuse to run.

#include "bench/support/widget_bench.h"
#include "core/tunings.h"
#include "tests/ui/tuner/sound_server.h"
#include "tests/ui/tuner/tone_file.h"
#include "ui/toolkit/appearance.h"
#include "ui/toolkit/drawn.h"
#include "ui/toolkit/layout.h"
#include "ui/toolkit/sound_player.h"
#include "ui/tuner/tuner.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSoundEffect>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace plektaro::ui {
namespace {

constexpr int Clicks = 201;

void pumpFor(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
}

// The nine string sounds as two-second tones, in a folder that is the working directory while
// the tuner is made.
struct Content {
    QTemporaryDir dir;
    Content() {
        for (const StringSoundRow& row : StringSounds)
            test::writeTone(dir.filePath(toQString(row.file)),
                            {.hz = frequencyOf(row.sound), .seconds = 2.0});
    }
};

// `fromSilence`: every click comes when nothing sounds; otherwise each click comes while the
// previous string still sounds, and its reset stops that one first.
void clickToPlaying(benchmark::State& state, bool fromSilence) {
    if (!test::soundServerRuns()) {
        state.SkipWithError("no sound server: start one as scripts/test-services.sh does");
        return;
    }
    Content content;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(content.dir.path());
    Tuner tuner;
    QDir::setCurrent(previous);
    tuner.show();
    tuner.menuItem("dd")->trigger();
    std::vector<const QSoundEffect*> effects;
    for (const StringSoundRow& row : StringSounds)
        effects.push_back(static_cast<QtSoundPlayer&>(tuner.player(row.sound)).effect());
    pumpFor(500);
    if (std::ranges::any_of(effects,
                            [](auto* e) { return !e || e->status() != QSoundEffect::Ready; })) {
        state.SkipWithError("the sounds did not load");
        return;
    }
    // Image8 plays the low D: MediaPlayer7.
    Image& picture = tuner.control<Image>("Image8");
    const QSoundEffect& lowD = *effects[indexOf(StringSound::MediaPlayer7)];

    long polls = 0;
    bench::IterationTimes times(state);
    for (auto _ : state) {
        if (fromSilence) {
            for (const StringSoundRow& row : StringSounds)
                tuner.player(row.sound).reset();
            pumpFor(20);
        } else {
            pumpFor(5);
        }
        times.start();
        emit picture.clicked();
        for (; !lowD.isPlaying(); ++polls)
            QApplication::processEvents();
        times.stop();
    }
    // 0 when QSoundEffect reports playing before the handler returns.
    state.counters["polls_per_click"] = double(polls) / double(times.count());
}

void BM_ClickToPlayingFromSilence(benchmark::State& state) {
    clickToPlaying(state, true);
}

void BM_ClickToPlayingWhileAStringSounds(benchmark::State& state) {
    clickToPlaying(state, false);
}

BENCHMARK(BM_ClickToPlayingFromSilence)
    ->UseManualTime()
    ->Iterations(Clicks)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClickToPlayingWhileAStringSounds)
    ->UseManualTime()
    ->Iterations(Clicks)
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace plektaro::ui

int main(int argc, char** argv) {
    return plektaro::bench::widgetBenchmarkMain(argc, argv);
}
