// Cost of making the sound a click asks for: the chord chart's strum of a six-string shape and
// the scale viewer's run, each rendered to the stereo clip the output plays, against one plucked
// string made in the same run. And the tuner's ear: what one hop of listening costs on the sound
// library's thread, against a hop of silence, and how well it reads plucked strings.

#include <plektaro/audio/phrase.h>
#include <plektaro/audio/pitch_detector.h>
#include <plektaro/audio/plucked_string.h>
#include <plektaro/core/chord_library.h>
#include <plektaro/core/fretboard.h>
#include <plektaro/core/pitch.h>
#include <plektaro/core/scale_catalogue.h>
#include <plektaro/tests/support/string_tone.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// The sound the tuner hears, as the sound library hands it over, one hop at a time, over and over.
class Stream {
public:
    explicit Stream(const std::vector<double>& x)
        : samples_(x.begin(), x.end()) {}
    std::span<const float> next(std::size_t frames) {
        if (at_ + frames > samples_.size())
            at_ = 0;
        const std::span<const float> block = std::span(samples_).subspan(at_, frames);
        at_ += frames;
        return block;
    }

private:
    std::vector<float> samples_;
    std::size_t at_ = 0;
};

// The calling thread's processor time so far, in seconds: unlike the time on the clock, it does
// not count what other programs on a busy machine take.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A hop's cost, and its share of one core in real time: the processor time a hop takes over the
// hop's length, in percent.
void listen(benchmark::State& state, const std::vector<double>& x) {
    PitchDetector detector(test::StringTone{}.sampleRate);
    Stream stream(x);
    const double start = threadSeconds();
    for (auto _ : state) {
        detector.push(stream.next(detector.hopFrames()));
        benchmark::DoNotOptimize(detector.reading());
    }
    const double perHop = (threadSeconds() - start) / double(state.iterations());
    state.counters["core_percent"] = 100.0 * perHop / PitchDetector::HopSeconds;
}

// The baseline: silence, where each hop is the high-pass, the hum's learning and the NSDF.
void BM_ListenToSilence(benchmark::State& state) {
    listen(state, std::vector<double>(test::framesOf(2.0, test::StringTone{}.sampleRate), 0.0));
}
BENCHMARK(BM_ListenToSilence)->Unit(benchmark::kMicrosecond);

// The dearest hop: a D2 ringing, whose first partial's DFT spans the most samples, with noise
// and hum.
void BM_ListenToLowString(benchmark::State& state) {
    test::StringTone tone;
    tone.firstPartialHz = frequencyOf(38);
    tone.seconds = 2.0;
    tone.decaySeconds = 20.0;
    std::vector<double> x = test::pluckedTone(tone);
    const double rms = test::toneRms(x, tone) / 10.0;
    test::addWhiteNoise(x, rms, 3);
    test::addHum(x, tone.sampleRate, 50.03, rms);
    listen(state, x);
}
BENCHMARK(BM_ListenToLowString)->Unit(benchmark::kMicrosecond);

// How well the tuner reads: the open strings of its three tunings, in tune and off by 5 and 45
// cents, each alone, among white noise 20 dB under it, and with 50 Hz and 60 Hz hum 20 dB under
// it (the grid 0.03 Hz off its nominal frequency). The figures, as counters: the median and the
// worst |error| against the first partial from 0.3 s after the pluck on (cents), the spread of a
// held low E's readings over two seconds among the noise (cents), and the time from the pluck to
// the first reading within a cent of where the readings settle (ms). The sounds are made from fixed
// seeds, so every run gives the same figures; the time is that of making and hearing them all.
struct Reading {
    double seconds; // after the pluck
    std::optional<double> hz;
};

std::vector<Reading> readingsOf(const std::vector<double>& x, const test::StringTone& tone) {
    PitchDetector detector(tone.sampleRate);
    Stream stream(x);
    std::vector<Reading> readings;
    const std::size_t hops = x.size() / detector.hopFrames();
    for (std::size_t k = 1; k <= hops; ++k) {
        detector.push(stream.next(detector.hopFrames()));
        const double seconds =
            double(k * detector.hopFrames()) / tone.sampleRate - tone.leadSeconds;
        const std::optional<PitchReading> r = detector.reading();
        readings.push_back({seconds, r ? std::optional(r->frequencyHz) : std::nullopt});
    }
    return readings;
}

double centsBetween(double hz, double referenceHz) {
    return 1200.0 * std::log2(hz / referenceHz);
}

double median(std::vector<double> values) {
    if (values.empty())
        return std::nan("");
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

constexpr double SettledSeconds = 0.3;

test::StringTone openString(MidiNote note, double detuneCents) {
    test::StringTone tone;
    tone.firstPartialHz = frequencyOf(note) * std::exp2(detuneCents / 1200.0);
    tone.stiffness = note < 45 ? 1e-4 : note < 55 ? 5e-5 : 1e-5;
    tone.seconds = 1.5;
    tone.seed = std::uint32_t(note * 100 + int(detuneCents + 50));
    return tone;
}

// Milliseconds from the pluck to the first reading within a cent of the settled one.
double responseMs(MidiNote note) {
    const test::StringTone tone = openString(note, 0.0);
    const std::vector<Reading> readings = readingsOf(test::pluckedTone(tone), tone);
    std::vector<double> late;
    for (const Reading& r : readings)
        if (r.seconds >= 1.0 && r.hz)
            late.push_back(*r.hz);
    const double finalHz = median(late);
    for (const Reading& r : readings)
        if (r.seconds >= 0.0 && r.hz && std::abs(centsBetween(*r.hz, finalHz)) <= 1.0)
            return r.seconds * 1000.0;
    return std::nan("");
}

void BM_ListeningAccuracy(benchmark::State& state) {
    enum Company { Alone, Noise, Hum50, Hum60, Companies };
    std::vector<double> errors[Companies];
    std::size_t missing = 0;
    for (auto _ : state) {
        for (auto& e : errors)
            e.clear();
        for (MidiNote note : {38, 40, 45, 50, 55, 57, 59, 62, 64})
            for (double detune : {-45.0, 0.0, 5.0})
                for (int company = Alone; company < Companies; ++company) {
                    const test::StringTone tone = openString(note, detune);
                    std::vector<double> x = test::pluckedTone(tone);
                    const double rms = test::toneRms(x, tone) / 10.0;
                    if (company == Noise)
                        test::addWhiteNoise(x, rms, tone.seed + 1000);
                    else if (company != Alone)
                        test::addHum(x, tone.sampleRate, company == Hum50 ? 50.03 : 59.97, rms);
                    for (const Reading& r : readingsOf(x, tone)) {
                        if (r.seconds < SettledSeconds)
                            continue;
                        if (!r.hz)
                            ++missing;
                        else
                            errors[company].push_back(
                                std::abs(centsBetween(*r.hz, tone.firstPartialHz)));
                    }
                }
    }
    if (missing > 0)
        state.SkipWithError("a settled string went unread");
    const auto worst = [](const std::vector<double>& e) {
        return e.empty() ? std::nan("") : *std::max_element(e.begin(), e.end());
    };
    std::vector<double> hum(errors[Hum50]);
    hum.insert(hum.end(), errors[Hum60].begin(), errors[Hum60].end());
    state.counters["clean_median_cents"] = median(errors[Alone]);
    state.counters["clean_worst_cents"] = worst(errors[Alone]);
    state.counters["noisy_median_cents"] = median(errors[Noise]);
    state.counters["noisy_worst_cents"] = worst(errors[Noise]);
    state.counters["hum_median_cents"] = median(hum);
    state.counters["hum_worst_cents"] = worst(hum);

    // A low E held two seconds among noise.
    test::StringTone held = openString(40, 0.0);
    held.decaySeconds = 12.0;
    held.seconds = 2.0 + SettledSeconds;
    std::vector<double> x = test::pluckedTone(held);
    test::addWhiteNoise(x, test::toneRms(x, held) / 10.0, 9);
    double lowest = INFINITY, highest = -INFINITY;
    for (const Reading& r : readingsOf(x, held))
        if (r.seconds >= SettledSeconds && r.hz) {
            lowest = std::min(lowest, centsBetween(*r.hz, held.firstPartialHz));
            highest = std::max(highest, centsBetween(*r.hz, held.firstPartialHz));
        }
    state.counters["held_E2_spread_cents"] = highest - lowest;

    state.counters["response_D2_ms"] = responseMs(38);
    state.counters["response_E2_ms"] = responseMs(40);
    state.counters["response_A2_ms"] = responseMs(45);
    state.counters["response_E4_ms"] = responseMs(64);
}
BENCHMARK(BM_ListeningAccuracy)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace plektaro::audio
