// Starts either the program's main screen, exactly as the program does, or a bare Qt Widgets
// window of the same size, and prints when its first paint happened (wall clock, ns since the
// epoch, so the measuring script can subtract the moment it started the process). For the
// program it also prints the wall time of the 28 moving animation ticks and the largest gap
// between two ticks, then quits.
//
// `startup_probe panels` goes on after the slide-in while the sponsor panels' engine starts:
// it prints when both main-screen pages have painted, the largest gap between two animation
// ticks from the end of the slide-in until a second after that (the longest the UI thread was
// held up), the PSS of the whole process tree (the program and the engine's helper
// processes) with the main screen only, then opens the other three screens and prints the
// tree's PSS with all four screens open.
#include <plektaro/app/shell.h>
#include <plektaro/tests/support/process_tree.h>
#include <plektaro/ui/main_menu/main_menu.h>
#include <plektaro/ui/sponsor/panel_engine_loader.h>
#include <plektaro/ui/toolkit/appearance.h>
#include <plektaro/ui/toolkit/web_panel.h>
#include <plektaro/ui/toolkit/windows.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace {

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Notes the first paint of one widget, then asks `done` what to do next.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* watched, std::function<void()> done)
        : done_(std::move(done)) {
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

// Sum of Pss over `root` and all its descendants, in KiB.
long long treePssKiB(qint64 root) {
    const std::set<qint64> tree = plektaro::test::processTree(root);
    long long total = 0;
    for (qint64 pid : tree) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : rollup.readAll().split('\n'))
            if (line.startsWith("Pss:"))
                total += line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return total;
}

// Notes the first paint of each page view after its page has loaded.
class PagesPainted : public QObject {
public:
    PagesPainted(const QList<plektaro::toolkit::WebPanel*>& panels, std::function<void()> done)
        : waiting_(int(panels.size()))
        , done_(std::move(done)) {
        for (plektaro::toolkit::WebPanel* panel : panels)
            QObject::connect(panel, &plektaro::toolkit::WebPanel::pageFinished, this,
                             [this, panel] {
                                 QWidget& view = panel->view()->widget();
                                 watch(view.focusProxy() ? view.focusProxy() : &view);
                             });
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched_.erase(watched) && --waiting_ == 0)
            QMetaObject::invokeMethod(this, done_, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(QObject* view) {
        if (seen_.insert(view).second) {
            watched_.insert(view);
            view->installEventFilter(this);
        }
    }
    std::set<QObject*> watched_, seen_;
    int waiting_;
    std::function<void()> done_;
};

int runProgram(bool panels) {
    using namespace plektaro;
    QApplication::setQuitOnLastWindowClosed(false);
    app::Shell shell(app::makeScreen, [] { QCoreApplication::exit(0); });
    shell.start();
    auto& menu = static_cast<screens::MainMenu&>(*shell.screen(ScreenId::MainMenu));
    sponsor::startPanelEngine(menu);

    QElapsedTimer clock;
    qint64 first = -1, last = -1, largestGap = 0, freezeUntil = -1, largestFreeze = 0;
    int ticks = 0;
    QObject::connect(&menu.control<toolkit::Timer>("Timer1"), &toolkit::Timer::tick, &menu, [&] {
        const qint64 t = clock.isValid() ? clock.nsecsElapsed() : (clock.start(), 0);
        if (ticks > MovingTicks && (freezeUntil < 0 || t <= freezeUntil))
            largestFreeze = std::max(largestFreeze, t - last);
        if (first < 0)
            first = t;
        else if (ticks <= MovingTicks)
            largestGap = std::max(largestGap, t - last);
        last = t;
        if (++ticks == MovingTicks + 1) { // the 29th tick closes the 28th interval
            std::printf("ticks_ms %.3f\nlargest_gap_ms %.3f\n", (last - first) / 1e6,
                        largestGap / 1e6);
            std::fflush(stdout);
            if (!panels)
                QCoreApplication::exit(0);
        }
    });
    FirstPaint probe(&menu.client(), [] {});
    if (!panels)
        return QApplication::exec();

    const auto panelsOf = [](toolkit::Form& form) {
        return QList<toolkit::WebPanel*>{&form.control<toolkit::WebPanel>("Scriptlet2"),
                                         &form.control<toolkit::WebPanel>("Scriptlet1")};
    };
    const auto settle = [](int ms, std::function<void()> then) {
        QTimer::singleShot(ms, QCoreApplication::instance(), std::move(then));
    };
    qsizetype loadedOthers = 0;
    const auto openTheOthers = [&] {
        std::printf("pss_main_kib %lld\n", treePssKiB(QCoreApplication::applicationPid()));
        std::fflush(stdout);
        QList<toolkit::WebPanel*> more;
        const auto perform = [&](ScreenId screen, std::string_view control) {
            for (const NavigationRow& row : NavigationTable)
                if (row.screen == screen && row.control == control)
                    shell.navigator().perform(row);
        };
        perform(ScreenId::MainMenu, "Label2"); // Guitar Chords
        more += panelsOf(*shell.screen(ScreenId::ChordChart));
        perform(ScreenId::ChordChart, "bf"); // Tuner
        more += panelsOf(*shell.screen(ScreenId::Tuner));
        perform(ScreenId::Tuner, "scales");
        more += panelsOf(*shell.screen(ScreenId::ScaleViewer));
        // The screens left behind are hidden and paint nothing: their pages count once loaded.
        for (toolkit::WebPanel* panel : more)
            QObject::connect(panel, &toolkit::WebPanel::pageFinished, &menu, [&, n = more.size()] {
                if (++loadedOthers != n)
                    return;
                settle(1000, [] {
                    std::printf("pss_four_kib %lld\n",
                                treePssKiB(QCoreApplication::applicationPid()));
                    QCoreApplication::exit(0);
                });
            });
    };
    PagesPainted mainPages(panelsOf(menu), [&] {
        std::printf("pages_painted_epoch_ns %lld\n", nowNs());
        freezeUntil = clock.nsecsElapsed() + 1'000'000'000;
        settle(1000, [&] {
            std::printf("largest_freeze_ms %.3f\n", largestFreeze / 1e6);
            std::fflush(stdout);
            openTheOthers();
        });
    });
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
    const bool panels = argc > 1 && std::strcmp(argv[1], "panels") == 0;
    QApplication app(argc, argv);
    if (bare)
        return runBare();
    plektaro::toolkit::applyToolkitDefaults(app);
    return runProgram(panels);
}
