// Opening the tuner over sound files as large as a player takes (16 MiB of 8-bit mono at 192 kHz,
// 87 seconds each) against opening it over ordinary ones (1 MB of 8-bit mono at 8 kHz): how long
// the tuner's constructor keeps the user interface waiting, and how much memory the nine sounds
// hold once they are decoded. Both sets are opened in the same program, turn about.
#include <plektaro/audio/sound_output.h>
#include <plektaro/bench/support/widget_bench.h>
#include <plektaro/core/formats/little_endian.h>
#include <plektaro/core/tunings.h>
#include <plektaro/ui/sound/sound_player.h>
#include <plektaro/ui/tuner/tuner.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>

namespace plektaro::screens {
namespace {

// A folder of the nine string sounds, each `bytes` of 8-bit mono at `rate`.
class SoundFolder {
public:
    SoundFolder(std::uint32_t rate, std::uint32_t bytes) {
        std::vector<std::uint8_t> wav;
        appendTag(wav, "RIFF");
        appendU32(wav, 36 + bytes);
        appendTag(wav, "WAVE");
        appendTag(wav, "fmt ");
        for (std::uint32_t v : {16u})
            appendU32(wav, v);
        appendU16(wav, 1);
        appendU16(wav, 1);
        appendU32(wav, rate);
        appendU32(wav, rate);
        appendU16(wav, 1);
        appendU16(wav, 8);
        appendTag(wav, "data");
        appendU32(wav, bytes);
        for (std::uint32_t i = 0; i < bytes; ++i)
            wav.push_back(std::uint8_t(128 + 60 * ((i / 100) % 2 ? 1 : -1)));
        for (const StringSoundRow& sound : StringSounds) {
            QFile file(
                dir_.filePath(QString::fromUtf8(sound.file.data(), qsizetype(sound.file.size()))));
            if (file.open(QIODevice::WriteOnly))
                file.write(reinterpret_cast<const char*>(wav.data()), qsizetype(wav.size()));
        }
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// What the program holds allocated now, in bytes (what it has given back to the allocator but
// the allocator keeps does not count).
double heldBytes() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

double median(std::vector<double> values) {
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Opens the tuner in `folder` and waits for its sounds; how much more memory the process holds
// with it open than before, and how long its constructor took, in seconds.
struct Opening {
    double seconds;
    double heldBytes;
};
Opening openTunerIn(const SoundFolder& folder, const std::shared_ptr<audio::SoundOutput>& output,
                    std::unique_ptr<Tuner>& tuner) {
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    const double before = heldBytes();
    const auto start = std::chrono::steady_clock::now();
    tuner = std::make_unique<Tuner>(sound::wavFilePlayers(output),
                                    std::make_shared<preferences::Preferences>());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    QDir::setCurrent(previous);
    for (const StringSoundRow& sound : StringSounds)
        benchmark::DoNotOptimize(
            static_cast<sound::WavFilePlayer&>(tuner->player(sound.sound)).clip());
    return {took.count(), heldBytes() - before};
}

// The memory the nine sounds hold is what the tuner holds over them beyond what it holds over
// nine sounds of a tenth of a second, opened in the same process just before.
void openTuner(benchmark::State& state, std::uint32_t rate, std::uint32_t bytes) {
    const SoundFolder tiny(8000, 800);
    const SoundFolder folder(rate, bytes);
    const auto output = std::make_shared<audio::SoundOutput>();
    std::vector<double> held;
    std::vector<double> seconds;
    for (auto _ : state) {
        std::unique_ptr<Tuner> tuner;
        const double baseline = openTunerIn(tiny, output, tuner).heldBytes;
        tuner.reset();
        const Opening opening = openTunerIn(folder, output, tuner);
        state.SetIterationTime(opening.seconds);
        seconds.push_back(opening.seconds);
        held.push_back((opening.heldBytes - baseline) / StringSoundCount);
    }
    state.counters["median_ms"] = median(seconds) * 1e3;
    state.counters["held_MB_per_sound"] = median(held) / 1e6;
}

void BM_OpenTunerOrdinarySounds(benchmark::State& state) {
    openTuner(state, 8000, 1'000'000);
}
void BM_OpenTunerLargestSounds(benchmark::State& state) {
    openTuner(state, 192'000, 16 * 1024 * 1024 - 44); // the whole file at the limit
}

BENCHMARK(BM_OpenTunerOrdinarySounds)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTunerLargestSounds)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace plektaro::screens

int main(int argc, char** argv) {
    return plektaro::bench::widgetBenchmarkMain(argc, argv);
}
