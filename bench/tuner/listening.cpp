// The listening tuner through the real record stream: how soon a pluck reads right, and what
// listening costs.
//
// Response. A plucked string (tests/support/string_tone.h, 3 cents sharp) is played into the
// sound server's default sink with paplay; the tuner's input (audio::SoundInput, the same stream
// the screen opens) listens to the sink's monitor. A raw recorder on the same monitor, connected
// before anything plays, stamps every read on the monotonic clock: the pluck's first loud sample
// arrived with the read that brought it. Each reading the input hands on is stamped on the same
// clock as it comes. The response is the time from that arrival to the first reading within 1 cent
// of the note's final value (the median reading of its last half second). Plucks of the open
// strings E2, D2, A2, D3, G3, B3 and E4, Plucks times each.
//
// Cost. A ten-second string played into the sink, once with the input listening and once not,
// alternately, Rounds times: the CPU time of this process (all its threads, from
// /proc/self/task/*/schedstat) over the wall time, the difference being what listening costs, in
// % of one core. The raw recorder is stopped by then.
//
// Prints "figure median target" lines. Needs a sound server with a null sink: run it through
// bench/tuner/listening.sh, which starts one.
#include <plektaro/audio/sound_input.h>
#include <plektaro/core/pitch.h>
#include <plektaro/tests/support/string_tone.h>
#include <plektaro/tests/support/string_tone_wav.h>
#include <plektaro/tests/ui/tuner/sink_recorder.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plektaro::bench {
namespace {

constexpr int Plucks = 7;
constexpr int Rounds = 3;
constexpr double CostSeconds = 10.0;
constexpr double DetuneCents = 3.0;
constexpr double PluckSeconds = 1.6;
constexpr int Loud = 300; // of 32767: the first sample of a pluck at -12 dBFS is far above it

struct StringCase {
    const char* name;
    MidiNote note;
    double stiffness;
    double targetMs;
};
const StringCase Strings[] = {
    {"E2", 40, 1e-4, 150},
    {"D2", 38, 1e-4, 150},
    {"A2", 45, 8e-5, 100},
    {"D3", 50, 6e-5, 100},
    {"G3", 55, 3e-5, 100},
    {"B3", 59, 2e-5, 100},
    {"E4", 64, 1e-5, 100},
};

double median(std::vector<double> v) {
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double centsBetween(double hz, double referenceHz) {
    return 1200.0 * std::log2(hz / referenceHz);
}

// Readings as they came, stamped on the recorder's clock.
struct Readings {
    struct Entry {
        double hz;
        qint64 ns;
    };
    const QElapsedTimer* clock = nullptr;
    std::mutex mutex;
    std::vector<Entry> entries;
    void operator()(const audio::SoundInput::Reading& r) {
        const qint64 now = clock->nsecsElapsed();
        if (!r.pitch || r.pitch->held)
            return;
        const std::lock_guard lock(mutex);
        entries.push_back({r.pitch->frequencyHz, now});
    }
    std::vector<Entry> take() {
        const std::lock_guard lock(mutex);
        return std::exchange(entries, {});
    }
};

QString defaultMonitor() {
    QProcess pactl;
    pactl.start("pactl", {"get-default-sink"});
    pactl.waitForFinished(5000);
    return QString::fromLocal8Bit(pactl.readAllStandardOutput()).trimmed() + ".monitor";
}

void play(const QString& wav) {
    QProcess::startDetached("paplay", {wav});
}

QString pluckFile(const QTemporaryDir& dir, const StringCase& s, double seconds) {
    test::StringTone tone;
    tone.firstPartialHz = frequencyOf(s.note) * std::exp2(DetuneCents / 1200.0);
    tone.stiffness = s.stiffness;
    tone.sampleRate = audio::SoundInput::Rate;
    tone.leadSeconds = 0.05;
    tone.seconds = seconds;
    tone.decaySeconds = 6.0;
    const QString path = dir.filePath(QString("%1-%2.wav").arg(s.name).arg(seconds));
    test::writeFloatWav(path, test::pluckedTone(tone), tone.sampleRate);
    return path;
}

// The response to one pluck in ms, or none when no reading came within 1 cent.
std::optional<double> oneResponse(test::SinkRecorder& recorder, Readings& readings,
                                  const QString& wav) {
    recorder.read();
    const std::size_t from = recorder.samples().size();
    readings.take();
    play(wav);
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < PluckSeconds * 1000 + 300) {
        recorder.waitForData(5);
        recorder.read();
    }
    const std::vector<Readings::Entry> heard = readings.take();
    const std::vector<std::int16_t>& s = recorder.samples();
    std::size_t onset = s.size();
    for (std::size_t i = from; i < s.size(); ++i)
        if (std::abs(int(s[i])) > Loud) {
            onset = i;
            break;
        }
    if (onset == s.size() || heard.empty())
        return std::nullopt;
    // The read that brought the onset: the last one that began at or before it.
    qint64 arrived = -1;
    for (const test::SinkRecorder::Arrival& a : recorder.arrivals())
        if (a.firstSample <= onset)
            arrived = a.nanoseconds;
    std::vector<double> tail;
    const qint64 lastNs = heard.back().ns;
    for (const Readings::Entry& e : heard)
        if (e.ns >= lastNs - 500'000'000)
            tail.push_back(e.hz);
    const double finalHz = median(tail);
    for (const Readings::Entry& e : heard)
        if (e.ns >= arrived && std::abs(centsBetween(e.hz, finalHz)) <= 1.0)
            return double(e.ns - arrived) / 1e6;
    return std::nullopt;
}

// This process's CPU time so far, in ns: every thread's, from the scheduler's own count.
double cpuNanoseconds() {
    double total = 0;
    for (const QString& task :
         QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f("/proc/self/task/" + task + "/schedstat");
        if (f.open(QIODevice::ReadOnly))
            total += QString::fromLatin1(f.readAll()).section(' ', 0, 0).toDouble();
    }
    return total;
}

double costPercent(audio::SoundInput& input, const QString& wav, bool listening,
                   const std::string& source) {
    if (listening)
        input.start(source);
    QThread::msleep(300);
    play(wav);
    QThread::msleep(200);
    const double cpu0 = cpuNanoseconds();
    QElapsedTimer wall;
    wall.start();
    QThread::msleep(int(CostSeconds * 1000) - 1000);
    const double percent = 100.0 * (cpuNanoseconds() - cpu0) / double(wall.nsecsElapsed());
    input.stop();
    QThread::msleep(1000);
    return percent;
}

void line(const std::string& figure, double value, const std::string& target) {
    std::printf("%-44s %8.2f  %s\n", figure.c_str(), value, target.c_str());
}

int run() {
    QTemporaryDir dir;
    const QString monitor = defaultMonitor();
    const std::string source = monitor.toStdString();
    Readings readings;
    int missed = 0;
    {
        test::SinkRecorder recorder(1);
        if (!recorder.started()) {
            std::fprintf(stderr, "listening: parec does not start\n");
            return 1;
        }
        // An idle null sink renders far ahead: wait until the recorder hears in step with it.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 3000) {
            recorder.waitForData(10);
            recorder.read();
        }
        readings.clock = &recorder.clock();
        audio::SoundInput input([&readings](const audio::SoundInput::Reading& r) { readings(r); });
        input.start(source);
        QThread::msleep(500);
        for (const StringCase& s : Strings) {
            const QString wav = pluckFile(dir, s, PluckSeconds);
            std::vector<double> ms;
            for (int i = 0; i < Plucks; ++i) {
                if (const std::optional<double> r = oneResponse(recorder, readings, wav))
                    ms.push_back(*r);
                else
                    ++missed;
            }
            char target[32];
            std::snprintf(target, sizeof target, "<= %g", s.targetMs);
            line(std::string("listening: ") + s.name + " pluck to within 1 cent ms", median(ms),
                 target);
        }
        input.stop();
    }
    audio::SoundInput input([](const audio::SoundInput::Reading&) {});
    const QString wav = pluckFile(dir, Strings[0], CostSeconds);
    std::vector<double> cost;
    std::vector<double> idle;
    for (int i = 0; i < Rounds; ++i) {
        const double off = costPercent(input, wav, false, source);
        const double on = costPercent(input, wav, true, source);
        idle.push_back(off);
        cost.push_back(on - off);
    }
    line("listening: not listening, % of a core", median(idle), "baseline");
    line("listening: cost of listening, % of a core", median(cost), "<= 3");
    std::printf("(%d plucks of each string, %d without a reading within 1 cent; cost over %d "
                "rounds of %g s)\n",
                Plucks, missed, Rounds, CostSeconds - 1.0);
    return 0;
}

} // namespace
} // namespace plektaro::bench

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return plektaro::bench::run();
}
