// Cost of making the sound a click asks for: the chord chart's strum of a six-string shape and
// the scale viewer's run, each rendered to the stereo clip the output plays, against one plucked
// string made in the same run.

#include "audio/phrase.h"
#include "audio/plucked_string.h"
#include "core/chord_library.h"
#include "core/fretboard.h"
#include "core/pitch.h"
#include "core/scale_catalogue.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace plektaro::audio {
namespace {

// The baseline: one string, ToneSeconds long, as the tuner's tones are made.
void BM_PluckOneString(benchmark::State& state) {
    const double hz = frequencyOf(40); // the low E string
    for (auto _ : state)
        benchmark::DoNotOptimize(pluckedString(hz, 1));
}
BENCHMARK(BM_PluckOneString)->Unit(benchmark::kMillisecond);

const ChordEntry& chordNamed(ChordList list, std::string_view name) {
    if (const ChordEntry* entry = findChord(list, name))
        return *entry;
    throw std::out_of_range("no chord " + std::string(name));
}

// What a click on the E major diagram plays: all six strings.
void BM_RenderStrum(benchmark::State& state) {
    const ChordView view = viewOf(chordNamed(ChordList::CToF, "E Major"));
    const Phrase phrase{Phrase::Kind::Strum, diagramNotes(view.openTicks, view.markerPositions)};
    if (phrase.notes.size() != StringCount)
        state.SkipWithError("the E major shape no longer sounds six strings");
    for (auto _ : state)
        benchmark::DoNotOptimize(render(phrase));
}
BENCHMARK(BM_RenderStrum)->Unit(benchmark::kMillisecond);

// What a click on a scale picture plays: fifteen notes up an octave and back.
void BM_RenderScaleRun(benchmark::State& state) {
    const Phrase phrase{Phrase::Kind::Run, scaleRun(*scaleIndex("Dorian"), *tonicIndex("E"))};
    for (auto _ : state)
        benchmark::DoNotOptimize(render(phrase));
}
BENCHMARK(BM_RenderScaleRun)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace plektaro::audio
