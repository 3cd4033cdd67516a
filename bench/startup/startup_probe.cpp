// Starts either the program's main screen, exactly as the program does, or a bare Qt Widgets
// window of the same size, and prints when its first paint happened (wall clock, ns since the
// epoch, so the measuring script can subtract the moment it started the process). For the
// program it also prints the wall time of the 28 moving animation ticks and the largest gap
// between two ticks, then quits.
#include "app/shell.h"
#include "ui/main_menu/main_menu.h"
#include "ui/toolkit/appearance.h"
#include "ui/toolkit/windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Notes the first paint of one widget, then asks `done` what to do next.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* watched, std::function<void()> done) : done_(std::move(done)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            std::printf("first_paint_epoch_ns %lld\n", nowNs());
            std::fflush(stdout);
            QMetaObject::invokeMethod(this, done_, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> done_;
    bool seen_ = false;
};

constexpr int MovingTicks = 28;

int runProgram() {
    using namespace plektaro;
    QApplication::setQuitOnLastWindowClosed(false);
    app::Shell shell(app::makeScreen, [] { QCoreApplication::exit(0); });
    shell.start();
    auto& menu = static_cast<ui::MainMenu&>(*shell.screen(ScreenId::Startup));

    QElapsedTimer clock;
    qint64 first = -1, last = -1, largestGap = 0;
    int ticks = 0;
    QObject::connect(&menu.control<ui::Timer>("Timer1"), &ui::Timer::tick, &menu, [&] {
        const qint64 t = clock.isValid() ? clock.nsecsElapsed() : (clock.start(), 0);
        if (first < 0)
            first = t;
        else
            largestGap = std::max(largestGap, t - last);
        last = t;
        if (++ticks == MovingTicks + 1) { // the 29th tick closes the 28th interval
            std::printf("ticks_ms %.3f\nlargest_gap_ms %.3f\n", (last - first) / 1e6,
                        largestGap / 1e6);
            QCoreApplication::exit(0);
        }
    });
    FirstPaint probe(&menu.client(), [] {});
    return QApplication::exec();
}

int runBare() {
    QWidget window;
    window.setFixedSize(738, 446);
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(Qt::black));
    FirstPaint probe(&window, [] { QCoreApplication::exit(0); });
    window.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    const bool bare = argc > 1 && std::strcmp(argv[1], "bare") == 0;
    QApplication app(argc, argv);
    if (bare)
        return runBare();
    plektaro::ui::applyToolkitDefaults(app);
    return runProgram();
}
