// Time from a chord choice to the repainted chord chart: the picker takes the chosen item, its
// choice event runs the handler, and the frames are painted synchronously. Every pick cycles
// through all chords of both pickers; each pick is timed on its own and the median reported.

#include <plektaro/app/shell.h>
#include <plektaro/bench/support/widget_bench.h>
#include <plektaro/core/chord_library.h>
#include <plektaro/ui/chord_chart/chord_chart.h>
#include <plektaro/ui/chord_chart/chord_chart_layout.h>
#include <plektaro/ui/sponsor/sponsor_panels.h>
#include <plektaro/ui/toolkit/appearance.h>
#include <plektaro/ui/toolkit/windows.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace plektaro::screens {

using namespace toolkit;
using namespace sponsor;
namespace {

constexpr int RoundsOverAllChords = 30;

struct Pick {
    ComboBox* combo;
    int index;
};

std::vector<Pick> everyChord(const ChordChart& chart) {
    std::vector<Pick> picks;
    for (const chord_chart::ChordPicker& p : chord_chart::ChordPickers) {
        auto& combo = chart.control<ComboBox>(p.control);
        for (int i = 0; i < combo.count(); ++i)
            picks.push_back({&combo, i});
    }
    return picks;
}

using Paint = void (*)(ChordChart&);

void pickAndPaint(benchmark::State& state, Paint paint) {
    // With its sponsor panels, loaded, as the shell shows it.
    ChordChart chart{sound::synthPhrasePlayers(std::make_shared<audio::SoundOutput>()),
                     std::make_shared<preferences::Preferences>()};
    createSponsorPanels(chart, ScreenId::ChordChart);
    app::runLoadHandling(chart, ScreenId::ChordChart);
    chart.show();
    QApplication::processEvents();
    const std::vector<Pick> picks = everyChord(chart);
    bench::IterationTimes times(state);
    std::size_t next = 0;
    for (auto _ : state) {
        const Pick& pick = picks[next++ % picks.size()];
        times.start();
        pick.combo->setCurrentIndex(pick.index);
        emit pick.combo->activated(pick.index);
        paint(chart);
        times.stop();
        QApplication::processEvents(); // the updates already painted, outside the timing
    }
    state.counters["chords"] = static_cast<double>(picks.size());
}

// The diagram rendered into an image: what the user sees of the frame after the pick.
void BM_PickToGrabbedDiagram(benchmark::State& state) {
    pickAndPaint(state, [](ChordChart& chart) {
        benchmark::DoNotOptimize(chart.control<Frame>("Frame1").grab());
    });
}

// Both frames painted into the window's backing store, as the event loop would.
void BM_PickToRepaintedFrames(benchmark::State& state) {
    pickAndPaint(state, [](ChordChart& chart) {
        chart.control<Frame>("Frame1").repaint();
        chart.control<Frame>("Frame3").repaint();
    });
}

const auto Picks = static_cast<benchmark::IterationCount>(ChordCount * RoundsOverAllChords);
BENCHMARK(BM_PickToGrabbedDiagram)
    ->UseManualTime()
    ->Iterations(Picks)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickToRepaintedFrames)
    ->UseManualTime()
    ->Iterations(Picks)
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace plektaro::screens

int main(int argc, char** argv) {
    return plektaro::bench::widgetBenchmarkMain(argc, argv);
}
