// From a click to the first sample of its sound at the sink, measured as a user's click is made:
// a real X button press at the string (XTEST, stamped on the monotonic clock), and a recorder on
// the null sink's monitor that was connected before the screen existed, each of its reads
// stamped on the same clock. The onset is the first loud sample recorded after the press.
//
// Three subjects, in one run and on one sound (a one-second tone as ook.wav):
//   limit    a minimal writer of our own: a window whose press writes the sound into a Qt
//            Multimedia stream it holds open (QAudioSink in push mode): what an open stream
//            can do at best;
//   tuner    the tuner screen, its string 1 clicked;
//   paplay   the sound server's own player started at the "click".
// Each gets a first click, then Clicks more 1.6 s apart, each after the last sound has ended.
// Prints "figure median target" lines; the tuner's targets are the limit's median + 5 ms.
//
// Needs a display with XTEST and a sound server with a null sink: run it through
// bench/tuner/click_to_sink.sh, which starts both.
#include "core/tunings.h"
#include "tests/ui/tuner/sink_recorder.h"
#include "tests/ui/tuner/tone_file.h"
#include "ui/sponsor/sponsor_panels.h"
#include "ui/toolkit/appearance.h"
#include "ui/toolkit/drawn.h"
#include "ui/toolkit/geometry.h"
#include "ui/toolkit/windows.h"
#include "ui/tuner/tuner.h"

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
constexpr int ClickSpacingMs = 1600;
constexpr int Loud = 2000;

void runEventsFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Result {
    std::optional<double> ms; // click to first sample at the sink; none if nothing came
    bool whole = false;       // the whole sound was heard, without a gap
};

class Bench {
public:
    explicit Bench(Display* x)
        : x_(x) {}

    test::SinkRecorder recorder{1};

    // Presses and releases the left button at `global`, or runs `start` in its place, and
    // measures the sound that follows.
    template <class Press> Result measure(Press press) {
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
        runEventsFor(ClickSpacingMs - int(waited.elapsed()));
        recorder.read();
        std::vector<std::int16_t> heard(recorder.samples().begin() + std::ptrdiff_t(from),
                                        recorder.samples().end());
        const auto sounds = test::soundsHeard(test::soundingRuns(heard, Loud, 256));
        result.whole = sounds.size() == 1 && std::abs(sounds[0].loudSeconds - ToneSeconds) < 0.015;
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
};

template <class Press> Series series(Bench& bench, Press press) {
    Series s;
    s.first = bench.measure(press);
    for (int i = 0; i < Clicks; ++i)
        s.settled.push_back(bench.measure(press));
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
    ui::applyToolkitDefaults(app);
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
    QByteArray stereo; // the same tone as the writer writes it: 16-bit stereo at 44.1 kHz
    {
        const QByteArray mono = test::toneBytes(tone).mid(44);
        for (qsizetype i = 0; i + 1 < mono.size(); i += 2)
            stereo.append(mono.mid(i, 2)).append(mono.mid(i, 2));
    }

    // The limit first, so the tuner's output is not yet open while it is measured.
    bench::OpenStreamWriter writer(stereo);
    writer.move(100, 100);
    writer.show();
    bench::runEventsFor(500);
    bench.clickAt(writer.mapToGlobal(writer.rect().center()));
    const bench::Series limit = bench::series(bench, [&] { bench.press(); });
    writer.hide();

    const QString previous = QDir::currentPath();
    QDir::setCurrent(content.path());
    ui::Tuner tuner;
    ui::createSponsorPanels(tuner, ScreenId::Tuner); // as the shell makes it
    QDir::setCurrent(previous);
    tuner.show();
    bench::runEventsFor(500);
    const ui::Image& string1 = tuner.control<ui::Image>("Image1");
    const ui::Frame& panel = tuner.control<ui::Frame>("Frame1");
    bench.clickAt(panel.mapToGlobal(ui::toPixels(string1.place()).center()));
    const bench::Series tuned = bench::series(bench, [&] { bench.press(); });
    tuner.hide();

    const QString file = content.filePath("ook.wav");
    const bench::Series paplay =
        bench::series(bench, [&] { QProcess::startDetached("paplay", {file}); });

    const double target = limit.settledMedian() + 5;
    const QString limitTarget = QStringLiteral("baseline");
    const QString tunerTarget = QStringLiteral("<= %1").arg(target, 0, 'f', 2);
    bench::print("open-stream writer: first click to sink ms", limit.first.ms.value_or(-1), "-");
    bench::print("open-stream writer: click to sink ms", limit.settledMedian(), limitTarget);
    bench::print("tuner: first click to sink ms", tuned.first.ms.value_or(-1), tunerTarget);
    bench::print("tuner: click to sink ms", tuned.settledMedian(), tunerTarget);
    bench::print("paplay: launch to sink ms", paplay.settledMedian(), "-");
    bench::print("tuner: clicks heard whole of 20", tuned.whole() + 0.0, "-");
    std::printf("(%d clicks each after a first; heard: writer %d, tuner %d, paplay %d; whole: "
                "writer %d, tuner %d%s, paplay %d)\n",
                bench::Clicks, limit.heard(), tuned.heard(), paplay.heard(), limit.whole(),
                tuned.whole(), tuned.first.whole ? " + first" : "", paplay.whole());
    XCloseDisplay(x);
    return 0;
}
