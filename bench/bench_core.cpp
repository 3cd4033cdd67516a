// Costs of the lookups a screen makes on each user action: a chord pick (findChord, then
// viewOf, and the diagram told in words for screen readers) and a press of the scale viewer's
// button (pictureFileFor).

#include <plektaro/core/chord_library.h>
#include <plektaro/core/chord_words.h>
#include <plektaro/core/fretboard.h>
#include <plektaro/core/scale_catalogue.h>

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

namespace plektaro {
namespace {

void findChordBench(benchmark::State& state, ChordList list, std::string_view text) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(text);
        const ChordEntry* entry = findChord(list, text);
        benchmark::DoNotOptimize(entry);
    }
}

// The first entry of the first picker: found at once.
void BM_FindChordHitFirst(benchmark::State& state) {
    findChordBench(state, ChordList::GToPower, chordsOf(ChordList::GToPower).front().name);
}
BENCHMARK(BM_FindChordHitFirst);

// The last entry of the longer picker: every name of its list compared.
void BM_FindChordHitLast(benchmark::State& state) {
    findChordBench(state, ChordList::CToF, chordsOf(ChordList::CToF).back().name);
}
BENCHMARK(BM_FindChordHitLast);

// The C-F picker's prompt is no chord: the whole list is searched in vain.
void BM_FindChordMiss(benchmark::State& state) {
    findChordBench(state, ChordList::CToF, "Select Chord C-F");
}
BENCHMARK(BM_FindChordMiss);

void BM_ViewOf(benchmark::State& state) {
    const ChordEntry* entry = &chordsOf(ChordList::GToPower).front();
    for (auto _ : state) {
        benchmark::DoNotOptimize(entry); // keeps the compiler from folding the constexpr view
        ChordView view = viewOf(*entry);
        benchmark::DoNotOptimize(view);
    }
}
BENCHMARK(BM_ViewOf);

// The words a pick adds (twice: the chart checks that the name box's chord is the one on view),
// to hold against BM_ViewOf of the same run.
void BM_ChordInWords(benchmark::State& state) {
    const ChordEntry* entry = findChord(ChordList::CToF, "C Major");
    for (auto _ : state) {
        benchmark::DoNotOptimize(entry);
        std::string words = chordInWords(*entry);
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(BM_ChordInWords);

void pictureFileBench(benchmark::State& state, std::string_view scale, std::string_view tonic) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(scale);
        benchmark::DoNotOptimize(tonic);
        auto file = pictureFileFor(scale, tonic);
        benchmark::DoNotOptimize(file);
    }
}

// The longest name ("FrigianFSharp.bmp"), too long for the short-string buffer: one allocation.
void BM_PictureFileForHit(benchmark::State& state) {
    pictureFileBench(state, "Phrygian", "F#");
}
BENCHMARK(BM_PictureFileForHit);

// The slowest miss: the last scale is found, then every tonic is compared with a flat.
void BM_PictureFileForMiss(benchmark::State& state) {
    pictureFileBench(state, Scales.back().name, "Bb");
}
BENCHMARK(BM_PictureFileForMiss);

} // namespace
} // namespace plektaro
