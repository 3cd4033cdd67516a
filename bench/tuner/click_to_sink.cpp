// From a click to the first sample of its sound at the sink, measured as a user's click is made:
// a real X button press at the string (XTEST, stamped on the monotonic clock), and a recorder on
// the null sink's monitor that was connected before the screen existed, each of its reads
// stamped on the same clock. The onset is the first loud sample recorded after the press.
//
// Two sounds, each with its own limit, in one run:
//   the tuner's string, a one-second tone as ook.wav:
//     limit    a minimal writer of our own: a window whose press writes the sound into a Qt
//              Multimedia stream it holds open (QAudioSink in push mode): what an open stream
//              can do at best;
//     tuner    the tuner screen, its string 1 clicked;
//     paplay   the sound server's own player started at the "click";
//   the chord chart's strum of C Major, made on the click:
//     limit    the same writer, writing the very strum the chart makes (audio::render), so that
//              both sounds cross the onset level at the same sample;
//     chart    the chord chart with C Major chosen, its diagram clicked.
// Each gets a first click, then Clicks more, each after the last sound has ended. Prints "figure
// median target" lines; each subject's target is its limit's median + 5 ms, and each limit is
// printed as the baseline of the rows that follow it.
//
// Needs a display with XTEST and a sound server with a null sink: run it through
// bench/tuner/click_to_sink.sh, which starts both.
#include <plektaro/audio/phrase.h>
#include <plektaro/core/chord_library.h>
#include <plektaro/core/fretboard.h>
#include <plektaro/core/tunings.h>
#include <plektaro/tests/support/sound_analysis.h>
#include <plektaro/tests/ui/tuner/sink_recorder.h>
#include <plektaro/tests/ui/tuner/tone_file.h>
#include <plektaro/ui/chord_chart/chord_chart.h>
#include <plektaro/ui/chord_chart/chord_chart_layout.h>
#include <plektaro/ui/sponsor/sponsor_panels.h>
#include <plektaro/ui/toolkit/appearance.h>
#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/toolkit/geometry.h>
#include <plektaro/ui/toolkit/windows.h>
#include <plektaro/ui/tuner/tuner.h>

#include <QApplication>
#include <QAudioDevice>
#include <QAudioSink>
#include <QDir>
#include <QMediaDevices>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace plektaro::bench {
namespace {

constexpr int Clicks = 20;
constexpr double ToneSeconds = 1.0;
constexpr int ToneSpacingMs = 1600;
// C Major's strum lasts 3.14 s (its last string starts four strum gaps in and rings
// audio::ToneSeconds); the next click comes after it has ended.
constexpr int StrumSpacingMs = 3500;
constexpr int Loud = 2000;
constexpr std::size_t LoudWindow = 256;

// A sound as the writer writes it and as a whole one is heard: a steady tone by how long it stays
// loud; a strum, which fades through the onset level, by its samples.
struct Sound {
    QByteArray stereo{};        // 16-bit stereo at 44.1 kHz
    double loudSeconds = 0;     // a steady tone's
    std::vector<double> mono{}; // a fading sound's
    int spacingMs = 0;          // from one click to the next
};

// Whether `heard` holds `mono` whole: placed where its first tenth of a second matches best,
// around the first loud sample, all of it matches from there with a normalized correlation of
// at least 0.99. A dropout or a piece lost brings that well below.
bool holdsWhole(const std::vector<std::int16_t>& heard, const std::vector<double>& mono) {
    const std::size_t tenth = 4410;
    const auto loud =
        std::ranges::find_if(heard, [](std::int16_t v) { return std::abs(int(v)) > Loud; });
    if (loud == heard.end() || mono.size() < tenth)
        return false;
    const std::vector<double> signal(heard.begin(), heard.end());
    const auto onset = std::size_t(loud - heard.begin());
    const std::size_t from = onset - std::min(onset, tenth);
    const std::vector<double> score =
        test::MatchedFilter(signal, from, 2 * tenth, tenth).scores(std::span(mono).first(tenth));
    const std::size_t at = from + std::size_t(std::ranges::max_element(score) - score.begin());
    return at + mono.size() <= signal.size() &&
           test::correlation(std::span(signal).subspan(at, mono.size()), mono) >= 0.99;
}

void runEventsFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Result {
    std::optional<double> ms; // click to first sample at the sink; none if nothing came
    bool whole = false;       // the whole sound was heard, without a gap
    bool dropout = false;     // the sink played silence inside the sound
};

// A stretch of exact silence this long inside a sound is the sink playing nothing for a moment:
// the stream missed its turn.
constexpr std::size_t DropoutSamples = 32;

bool hasDropout(const std::vector<std::int16_t>& heard) {
    const auto loud = [](std::int16_t v) { return std::abs(int(v)) > Loud; };
    const auto first = std::ranges::find_if(heard, loud);
    const auto last = std::ranges::find_if(heard.rbegin(), heard.rend(), loud).base();
    std::size_t zeros = 0;
    for (auto it = first; it < last; ++it) {
        zeros = *it == 0 ? zeros + 1 : 0;
        if (zeros >= DropoutSamples)
            return true;
    }
    return false;
}

class Bench {
public:
    explicit Bench(Display* x)
        : x_(x) {}

    test::SinkRecorder recorder{1};

    // Presses and releases the left button at `global`, or runs `start` in its place, and
    // measures the sound that follows, expected to be `sound`.
    template <class Press> Result measure(const Sound& sound, Press press) {
        recorder.read();
        const std::size_t from = recorder.samples().size();
        const qint64 pressedAt = recorder.clock().nsecsElapsed();
        press();
        Result result;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 1000 && !result.ms) {
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            recorder.read();
            const auto& s = recorder.samples();
            const auto loud = std::find_if(s.begin() + std::ptrdiff_t(from), s.end(),
                                           [](std::int16_t v) { return std::abs(int(v)) > Loud; });
            if (loud == s.end())
                continue;
            const auto at = std::size_t(loud - s.begin());
            const auto& arrivals = recorder.arrivals();
            const auto read = std::ranges::upper_bound(arrivals, at, {},
                                                       &test::SinkRecorder::Arrival::firstSample);
            result.ms = double(std::prev(read)->nanoseconds - pressedAt) / 1e6;
        }
        // Let the sound play out, then judge it whole.
        runEventsFor(sound.spacingMs - int(waited.elapsed()));
        recorder.read();
        std::vector<std::int16_t> heard(recorder.samples().begin() + std::ptrdiff_t(from),
                                        recorder.samples().end());
        const auto sounds = test::soundsHeard(test::soundingRuns(heard, Loud, LoudWindow));
        result.whole =
            sound.mono.empty()
                ? sounds.size() == 1 && std::abs(sounds[0].loudSeconds - sound.loudSeconds) < 0.015
                : holdsWhole(heard, sound.mono);
        result.dropout = hasDropout(heard);
        return result;
    }

    void clickAt(QPoint global) {
        XTestFakeMotionEvent(x_, -1, global.x(), global.y(), CurrentTime);
        XSync(x_, False);
        runEventsFor(50); // the pointer has arrived before the press is stamped
    }
    void press() {
        XTestFakeButtonEvent(x_, 1, True, CurrentTime);
        XTestFakeButtonEvent(x_, 1, False, CurrentTime);
        XFlush(x_);
    }

private:
    Display* x_;
};

// The limit: a window that writes the whole sound into a stream it holds open, at the press.
class OpenStreamWriter : public QWidget {
public:
    explicit OpenStreamWriter(const QByteArray& pcm)
        : pcm_(pcm) {
        QAudioFormat format;
        format.setSampleRate(44100);
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Int16);
        sink_ = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), format);
        stream_ = sink_->start();
        resize(400, 300);
    }

protected:
    void mousePressEvent(QMouseEvent*) override {
        if (stream_)
            stream_->write(pcm_);
    }

private:
    QByteArray pcm_;
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* stream_ = nullptr;
};

double median(std::vector<double> v) {
    if (v.empty())
        return -1;
    std::ranges::sort(v);
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Series {
    Result first;
    std::vector<Result> settled;
    double settledMedian() const {
        std::vector<double> ms;
        for (const Result& r : settled)
            if (r.ms)
                ms.push_back(*r.ms);
        return median(ms);
    }
    int heard() const {
        return int(std::ranges::count_if(settled, [](const Result& r) { return bool(r.ms); }));
    }
    int whole() const {
        return int(std::ranges::count_if(settled, [](const Result& r) { return r.whole; }));
    }
    int dropouts() const {
        return int(std::ranges::count_if(settled, [](const Result& r) { return r.dropout; }));
    }
};

template <class Press> Series series(Bench& bench, const Sound& sound, Press press) {
    Series s;
    s.first = bench.measure(sound, press);
    for (int i = 0; i < Clicks; ++i)
        s.settled.push_back(bench.measure(sound, press));
    return s;
}

// The writer's series on `sound`: its window shown at the same place each time, clicked.
Series writerSeries(Bench& bench, const Sound& sound) {
    OpenStreamWriter writer(sound.stereo);
    writer.move(100, 100);
    writer.show();
    runEventsFor(500);
    bench.clickAt(writer.mapToGlobal(writer.rect().center()));
    Series s = series(bench, sound, [&] { bench.press(); });
    writer.hide();
    return s;
}

void print(const char* figure, double value, const QString& target) {
    std::printf("%-48s %8.2f  %s\n", figure, value, qPrintable(target));
}

} // namespace
} // namespace plektaro::bench

int main(int argc, char** argv) {
    using namespace plektaro;
    QApplication app(argc, argv);
    toolkit::applyToolkitDefaults(app);
    QApplication::setQuitOnLastWindowClosed(false);
    Display* x = XOpenDisplay(nullptr);
    int event, error, major, minor;
    if (!x || !XTestQueryExtension(x, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "click_to_sink: needs an X display with XTEST\n");
        return 2;
    }
    bench::Bench bench(x);
    // The recorder hears the sink before any screen or stream exists.
    if (!bench.recorder.started()) {
        std::fprintf(stderr, "click_to_sink: parec did not start\n");
        return 2;
    }
    bench::runEventsFor(1000);

    QTemporaryDir content;
    const test::Tone tone{.hz = 440, .seconds = bench::ToneSeconds};
    test::writeTone(content.filePath("ook.wav"), tone);
    bench::Sound toneSound{.loudSeconds = bench::ToneSeconds, .spacingMs = bench::ToneSpacingMs};
    {
        const QByteArray mono = test::toneBytes(tone).mid(44);
        for (qsizetype i = 0; i + 1 < mono.size(); i += 2)
            toneSound.stereo.append(mono.mid(i, 2)).append(mono.mid(i, 2));
    }
    // C Major as the chart strums it: C3 E3 G3 C4 E4.
    const audio::Phrase cMajor{
        .kind = audio::Phrase::Kind::Strum, .notes = {48, 52, 55, 60, 64}
    };
    const std::shared_ptr<const audio::Clip> strum = audio::render(cMajor);
    bench::Sound strumSound{.spacingMs = bench::StrumSpacingMs};
    strumSound.stereo = QByteArray(reinterpret_cast<const char*>(strum->samples.data()),
                                   qsizetype(strum->samples.size() * sizeof(std::int16_t)));
    for (std::size_t i = 0; i < strum->frames(); ++i)
        strumSound.mono.push_back(strum->samples[i * audio::OutputChannels]);

    // The limits first, so the program's output is not yet open while they are measured.
    const bench::Series limit = bench::writerSeries(bench, toneSound);
    const bench::Series strumLimit = bench::writerSeries(bench, strumSound);

    const QString previous = QDir::currentPath();
    QDir::setCurrent(content.path());
    const auto output = std::make_shared<audio::SoundOutput>(); // as the shell makes it
    screens::Tuner tuner{sound::wavFilePlayers(output),
                         std::make_shared<preferences::Preferences>()};
    sponsor::createSponsorPanels(tuner, ScreenId::Tuner); // as the shell makes it
    QDir::setCurrent(previous);
    tuner.show();
    bench::runEventsFor(500);
    const toolkit::Image& string1 = tuner.control<toolkit::Image>("Image1");
    const toolkit::Frame& panel = tuner.control<toolkit::Frame>("Frame1");
    bench.clickAt(panel.mapToGlobal(toolkit::toPixels(string1.place()).center()));
    const bench::Series tuned = bench::series(bench, toneSound, [&] { bench.press(); });
    tuner.hide();

    const QString file = content.filePath("ook.wav");
    const bench::Series paplay =
        bench::series(bench, toneSound, [&] { QProcess::startDetached("paplay", {file}); });

    screens::ChordChart chart{sound::synthPhrasePlayers(output),
                              std::make_shared<preferences::Preferences>()};
    chart.loadHandling();
    chart.move(100, 100);
    chart.show();
    {
        toolkit::ComboBox& picker = chart.control<toolkit::ComboBox>(
            screens::chord_chart::pickerOf(ChordList::CToF).control);
        const int item = picker.findText(QStringLiteral("C Major"));
        picker.setCurrentIndex(item);
        emit picker.activated(item);
    }
    bench::runEventsFor(500);
    // The diagram's empty part, right of the strings.
    const toolkit::Frame& diagram = chart.control<toolkit::Frame>("Frame1");
    bench.clickAt(diagram.mapToGlobal(toolkit::toPixels(Point{3600, 3000})));
    const bench::Series strummed = bench::series(bench, strumSound, [&] { bench.press(); });
    chart.hide();

    const double target = limit.settledMedian() + 5;
    const QString limitTarget = QStringLiteral("baseline");
    const QString tunerTarget = QStringLiteral("<= %1").arg(target, 0, 'f', 2);
    bench::print("open-stream writer: first click to sink ms", limit.first.ms.value_or(-1), "-");
    bench::print("open-stream writer: click to sink ms", limit.settledMedian(), limitTarget);
    bench::print("tuner: first click to sink ms", tuned.first.ms.value_or(-1), tunerTarget);
    bench::print("tuner: click to sink ms", tuned.settledMedian(), tunerTarget);
    bench::print("paplay: launch to sink ms", paplay.settledMedian(), "-");
    bench::print("tuner: clicks heard whole of 20", tuned.whole() + 0.0, "-");

    const double strumTarget = strumLimit.settledMedian() + 5;
    const QString chartTarget = QStringLiteral("<= %1").arg(strumTarget, 0, 'f', 2);
    bench::print("open-stream writer, strum: first click to sink ms",
                 strumLimit.first.ms.value_or(-1), "-");
    bench::print("open-stream writer, strum: click to sink ms", strumLimit.settledMedian(),
                 limitTarget);
    bench::print("chord chart: first click to sink ms", strummed.first.ms.value_or(-1),
                 chartTarget);
    bench::print("chord chart: click to sink ms", strummed.settledMedian(), chartTarget);
    bench::print("chord chart: click to sink over the writer ms",
                 strummed.settledMedian() - strumLimit.settledMedian(), "-");
    bench::print("chord chart: clicks heard whole of 20", strummed.whole() + 0.0, "-");
    std::printf("(%d clicks each after a first; heard: writer %d, tuner %d, paplay %d, strum "
                "writer %d, chart %d; whole: writer %d, tuner %d%s, paplay %d, strum writer %d, "
                "chart %d%s; with a dropout of the sink: writer %d, tuner %d, paplay %d, strum "
                "writer %d, chart %d)\n",
                bench::Clicks, limit.heard(), tuned.heard(), paplay.heard(), strumLimit.heard(),
                strummed.heard(), limit.whole(), tuned.whole(), tuned.first.whole ? " + first" : "",
                paplay.whole(), strumLimit.whole(), strummed.whole(),
                strummed.first.whole ? " + first" : "", limit.dropouts(), tuned.dropouts(),
                paplay.dropouts(), strumLimit.dropouts(), strummed.dropouts());
    XCloseDisplay(x);
    return 0;
}
