#pragma once

// What every widget benchmark program does around its benchmarks.
#include <plektaro/ui/toolkit/appearance.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace plektaro::bench {

// Times each iteration of a benchmark registered with UseManualTime() on its own, from start()
// to stop(), and reports the median as the counter "median_ms".
class IterationTimes {
public:
    explicit IterationTimes(benchmark::State& state)
        : state_(state) {
        seconds_.reserve(static_cast<std::size_t>(state.max_iterations));
    }
    ~IterationTimes() { state_.counters["median_ms"] = median() * 1e3; }
    IterationTimes(const IterationTimes&) = delete;
    IterationTimes& operator=(const IterationTimes&) = delete;

    void start() { start_ = Clock::now(); }
    void stop() {
        const std::chrono::duration<double> took = Clock::now() - start_;
        state_.SetIterationTime(took.count());
        seconds_.push_back(took.count());
    }
    std::size_t count() const { return seconds_.size(); }

private:
    using Clock = std::chrono::steady_clock;

    double median() const {
        if (seconds_.empty())
            return 0;
        std::vector<double> sorted = seconds_;
        const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
        std::nth_element(sorted.begin(), middle, sorted.end());
        return *middle;
    }

    benchmark::State& state_;
    std::vector<double> seconds_;
    Clock::time_point start_;
};

// The platform the benchmarks draw on: offscreen unless the caller asks for a real display.
inline void useOffscreenUnlessAsked() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs the benchmarks of this program with Google Benchmark's own options; 1 on an option it
// does not know.
inline int runBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The whole main() of a widget benchmark that needs nothing else set up.
inline int widgetBenchmarkMain(int argc, char** argv) {
    useOffscreenUnlessAsked();
    QApplication app(argc, argv);
    toolkit::applyToolkitDefaults(app);
    return runBenchmarks(argc, argv);
}

} // namespace plektaro::bench
