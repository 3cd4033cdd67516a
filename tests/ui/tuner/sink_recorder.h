#pragma once

// Hears what the sound server's default sink plays: parec on the sink's monitor, as mono 16-bit
// samples at RecordRate. Every read of the recording is stamped on the monotonic clock, so a
// benchmark can tell when a sample arrived. Start it before anything plays: an idle null sink
// renders far ahead, and a recorder that connects later waits for it.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plektaro::test {

inline constexpr int RecordRate = 44100;

class SinkRecorder {
public:
    struct Arrival {
        std::size_t firstSample; // the first sample of one read
        qint64 nanoseconds;      // when that read returned, on the monotonic clock
    };

    // `latencyMs`: how often the recorder asks for what the sink played; smaller is more exact
    // and costs the sound server more wake-ups.
    explicit SinkRecorder(int latencyMs = 1) {
        QProcess pactl;
        pactl.start("pactl", {"get-default-sink"});
        pactl.waitForFinished(5000);
        const QString monitor =
            QString::fromLocal8Bit(pactl.readAllStandardOutput()).trimmed() + ".monitor";
        parec_.start("parec", {"--device=" + monitor, "--raw", "--format=s16le", "--channels=1",
                               QString("--rate=%1").arg(RecordRate),
                               QString("--latency-msec=%1").arg(latencyMs)});
        clock_.start();
    }
    ~SinkRecorder() {
        parec_.kill();
        parec_.waitForFinished(3000);
    }

    bool started() { return parec_.waitForStarted(5000); }

    // Takes in what has arrived; returns how many samples that was.
    std::size_t read() {
        const QByteArray bytes = parec_.readAllStandardOutput();
        const qint64 now = clock_.nsecsElapsed();
        pending_ += bytes;
        const std::size_t count = std::size_t(pending_.size()) / 2;
        if (count == 0)
            return 0;
        arrivals_.push_back({samples_.size(), now});
        const std::size_t first = samples_.size();
        samples_.resize(first + count);
        std::memcpy(samples_.data() + first, pending_.constData(), count * 2);
        pending_.remove(0, qsizetype(count * 2));
        return count;
    }

    // Drops what was heard so far: what comes next starts the recording.
    void forget() {
        samples_.clear();
        arrivals_.clear();
    }

    // Blocks until some data comes or `ms` pass.
    bool waitForData(int ms) { return parec_.waitForReadyRead(ms); }

    const std::vector<std::int16_t>& samples() const { return samples_; }
    const std::vector<Arrival>& arrivals() const { return arrivals_; }
    // The monotonic clock the arrivals are stamped on.
    const QElapsedTimer& clock() const { return clock_; }

private:
    QProcess parec_;
    QElapsedTimer clock_;
    QByteArray pending_;
    std::vector<std::int16_t> samples_;
    std::vector<Arrival> arrivals_;
};

// A stretch of the recording where something sounds: [begin, end) in samples.
struct Run {
    std::size_t begin;
    std::size_t end;
    double seconds() const { return double(end - begin) / RecordRate; }
};

// The stretches louder than `threshold` (peak in each window of `window` samples), with gaps of
// quiet windows between them; a run begins and ends on a loud sample.
inline std::vector<Run> soundingRuns(const std::vector<std::int16_t>& s, int threshold,
                                     std::size_t window = 64) {
    std::vector<Run> runs;
    bool inRun = false;
    for (std::size_t w = 0; w < s.size(); w += window) {
        const std::size_t end = std::min(s.size(), w + window);
        std::size_t firstLoud = end;
        std::size_t lastLoud = end;
        for (std::size_t i = w; i < end; ++i) {
            if (std::abs(int(s[i])) > threshold) {
                firstLoud = std::min(firstLoud, i);
                lastLoud = i;
            }
        }
        if (firstLoud < end) {
            if (!inRun)
                runs.push_back({firstLoud, lastLoud + 1});
            runs.back().end = lastLoud + 1;
            inRun = true;
        } else {
            inRun = false;
        }
    }
    return runs;
}

// One sound as heard: runs that follow each other within a gap short enough to be a hiccup of
// the sound server rather than a new sound. `loudSeconds` adds up the runs, so a sound that
// was delayed by a short gap still counts whole, and one that lost samples does not.
struct Heard {
    std::size_t begin;
    std::size_t end;
    double loudSeconds;
};

//
// The first write into a stream can be heard twice on a null sink's monitor: the sink had
// rendered silence ahead, takes it back to mix the new sound in, and the monitor, which cannot
// take back what it delivered, passes on both. A first run shorter than `echoSeconds` that the
// next run follows within the gap is that echo, and is left out.
inline std::vector<Heard> soundsHeard(std::vector<Run> runs, double maxGapSeconds = 0.1,
                                      double echoSeconds = 0.05) {
    if (runs.size() > 1 && runs[0].seconds() < echoSeconds &&
        double(runs[1].begin - runs[0].end) / RecordRate <= maxGapSeconds)
        runs.erase(runs.begin());
    std::vector<Heard> sounds;
    for (const Run& run : runs) {
        if (!sounds.empty() &&
            double(run.begin - sounds.back().end) / RecordRate <= maxGapSeconds) {
            sounds.back().end = run.end;
            sounds.back().loudSeconds += run.seconds();
        } else {
            sounds.push_back({run.begin, run.end, run.seconds()});
        }
    }
    return sounds;
}

// The frequency of the tone in samples [begin, end): the median time between upward zero
// crossings (each placed between its two samples), so a short gap does not move it.
inline double frequencyIn(const std::vector<std::int16_t>& s, std::size_t begin, std::size_t end) {
    std::vector<double> periods;
    double previous = -1;
    for (std::size_t i = std::max<std::size_t>(begin, 1); i < std::min(end, s.size()); ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            const double crossing = double(i - 1) + double(s[i - 1]) / double(s[i - 1] - s[i]);
            if (previous >= 0)
                periods.push_back(crossing - previous);
            previous = crossing;
        }
    }
    if (periods.empty())
        return 0.0;
    std::nth_element(periods.begin(), periods.begin() + std::ptrdiff_t(periods.size() / 2),
                     periods.end());
    return RecordRate / periods[periods.size() / 2];
}

} // namespace plektaro::test
