// Cost of the content generator: drawing and writing all scale pictures, drawing them alone,
// and making the string sounds.

#include <plektaro/audio/plucked_string.h>
#include <plektaro/core/scale_catalogue.h>
#include <plektaro/core/tunings.h>
#include <plektaro/tools/content/content_writer.h>
#include <plektaro/tools/content/scale_model.h>
#include <plektaro/tools/content/scale_picture.h>

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace plektaro::content {
namespace {

namespace fs = std::filesystem;

// Text needs a QGuiApplication. It is made once and never destroyed, so that it outlives every
// font the benchmarks leave behind.
void needGuiApplication() {
    if (QGuiApplication::instance() != nullptr)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_content";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

// A fresh folder under the system's temporary folder, removed when the benchmark ends. Each round
// writes into an empty folder "round" in it: writing over the files of the previous round would
// measure the file system instead (ext4 flushes a file that is truncated and written again as it
// is closed).
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "bench-content-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw fs::filesystem_error("mkdtemp", fs::path(pattern),
                                       std::error_code(errno, std::generic_category()));
        path_ = pattern;
        round_ = path_ / "round";
    }
    ~ScratchFolder() { fs::remove_all(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The round's folder, emptied; the clearing is not timed.
    const fs::path& emptyRound(benchmark::State& state) const {
        state.PauseTiming();
        fs::remove_all(round_);
        fs::create_directory(round_);
        state.ResumeTiming();
        return round_;
    }

private:
    fs::path path_;
    fs::path round_;
};

// What the tool does for the pictures: set up the painter (fonts, fretboard), then draw and
// write every picture as a BMP file into an empty folder.
void BM_WriteAllScalePictures(benchmark::State& state) {
    needGuiApplication();
    const ScratchFolder folder;
    for (auto _ : state) {
        const fs::path& round = folder.emptyRound(state);
        ScalePicturePainter painter;
        benchmark::DoNotOptimize(writeScalePictures(round, painter));
    }
    state.SetItemsProcessed(state.iterations() * ScaleCount * TonicCount);
}
BENCHMARK(BM_WriteAllScalePictures)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The same for the left-handed set, whose fretboard is mirrored once when the painter is made:
// against the right-handed set in the same run, what the second set adds to the tool's time.
void BM_WriteAllLeftHandedPictures(benchmark::State& state) {
    needGuiApplication();
    const ScratchFolder folder;
    for (auto _ : state) {
        const fs::path& round = folder.emptyRound(state);
        ScalePicturePainter painter;
        benchmark::DoNotOptimize(writeScalePictures(round, painter, Handedness::Left));
    }
    state.SetItemsProcessed(state.iterations() * ScaleCount * TonicCount);
}
BENCHMARK(BM_WriteAllLeftHandedPictures)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The drawing alone, with a painter that has drawn every marker before.
void BM_PaintAllScalePictures(benchmark::State& state) {
    needGuiApplication();
    ScalePicturePainter painter;
    for (auto _ : state) {
        for (std::size_t s = 0; s < ScaleCount; ++s)
            for (std::size_t t = 0; t < TonicCount; ++t)
                benchmark::DoNotOptimize(painter.paint(diagramFor(s, t, painter.signs())));
    }
    state.SetItemsProcessed(state.iterations() * ScaleCount * TonicCount);
}
BENCHMARK(BM_PaintAllScalePictures)->Unit(benchmark::kMillisecond)->Repetitions(5);

// All nine string sounds, synthesised and written as WAV files into an empty folder.
void BM_WriteStringSounds(benchmark::State& state) {
    const ScratchFolder folder;
    for (auto _ : state)
        benchmark::DoNotOptimize(writeStringSounds(folder.emptyRound(state)));
    state.SetItemsProcessed(state.iterations() * StringSounds.size());
}
BENCHMARK(BM_WriteStringSounds)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace
} // namespace plektaro::content
