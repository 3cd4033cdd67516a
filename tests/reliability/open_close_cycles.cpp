// open_close_cycles [CYCLES] [--without-engine]: runs the program's shell with the real sponsor
// panel engine, as the program starts it, then opens each feature screen from the main screen and
// closes it through its window, CYCLES times per screen (default 1000). Each time it lets the
// event loop run until both of the screen's panels have loaded their pages (at most PageWaitMs).
// It prints the resident memory every 100 cycles and at the last cycle of each screen, its growth
// from cycle 100 to the last, and the browser engine's helper processes at the start and at the
// end, then quits through "Quit". The resident memory is read after the heap has handed its free
// pages back, so what is left is memory still in use, not the allocator's spare room.
//
// --without-engine never loads the engine: the panels stay empty, and the growth is that of the
// program's own screens alone.
//
// tests/reliability/open_close.sh builds and runs it under a private X display.
#include <plektaro/app/shell.h>
#include <plektaro/tests/support/event_loop_wait.h>
#include <plektaro/tests/support/process_tree.h>
#include <plektaro/ui/sponsor/panel_attacher.h>
#include <plektaro/ui/sponsor/panel_engine_loader.h>
#include <plektaro/ui/toolkit/appearance.h>
#include <plektaro/ui/toolkit/drawn.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <malloc.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string_view>

namespace {

using namespace plektaro;

constexpr int DefaultCycles = 1000;
constexpr int FirstReportAt = 100;
constexpr int PageWaitMs = 10'000;
constexpr int EngineWaitMs = 60'000;
// After the last close, time for the engine to let go of the closed pages' processes.
constexpr int SettleAfterMs = 3'000;

struct FeatureScreen {
    ScreenId screen;
    std::string_view label; // the main screen's label that opens it
};
// clang-format off
constexpr std::array<FeatureScreen, 3> FeatureScreens{{
    {ScreenId::ChordChart,  "Label2"},
    {ScreenId::Tuner,  "Label4"},
    {ScreenId::ScaleViewer, "Label3"},
}};
// clang-format on

long residentKiB() {
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The processes below this one whose name or command line names the engine's helper program.
int helperProcesses() {
    const std::set<qint64> tree = test::processTree(QCoreApplication::applicationPid());
    int helpers = 0;
    for (qint64 pid : tree) {
        if (pid == QCoreApplication::applicationPid())
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        const QByteArray name = comm.open(QIODevice::ReadOnly) ? comm.readAll() : QByteArray();
        const QByteArray command =
            cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll() : QByteArray();
        // The kernel keeps 15 characters of a process name: "QtWebEngineProc".
        if (name.startsWith("QtWebEngineProc") || command.contains("QtWebEngineProcess"))
            ++helpers;
    }
    return helpers;
}

// Counts the pages that both panels of `form` finish loading from now on.
struct PagesLoaded : QObject {
    int count = 0;
    explicit PagesLoaded(toolkit::Form& form) {
        for (const char* name : {"Scriptlet2", "Scriptlet1"})
            connect(&form.control<toolkit::WebPanel>(name), &toolkit::WebPanel::pageFinished, this,
                    [this] { ++count; });
    }
};

int run(app::Shell& shell, int cycles, bool withEngine) {
    toolkit::Form& main = *shell.screen(ScreenId::MainMenu);
    const int helpersBeforeEngine = helperProcesses();
    if (withEngine) {
        PagesLoaded mainPages(main);
        if (!test::runEventsUntil([] { return sponsor::panelEngine() != nullptr; }, EngineWaitMs)) {
            std::fprintf(stderr, "open_close_cycles: the panel engine did not start\n");
            return 1;
        }
        if (!test::runEventsUntil([&] { return mainPages.count >= 2; }, PageWaitMs))
            std::fprintf(stderr, "open_close_cycles: the main screen's pages did not load\n");
    }
    const int helpersAtStart = helperProcesses();
    std::printf("helpers before the engine: %d\nhelpers at start: %d\n", helpersBeforeEngine,
                helpersAtStart);
    std::printf("rss at start: %ld KiB\n", residentKiB());
    std::fflush(stdout);

    QElapsedTimer clock;
    clock.start();
    for (const FeatureScreen& feature : FeatureScreens) {
        const std::string name(nameOf(feature.screen));
        long rssFirst = -1;
        long rssLast = -1;
        int slowPages = 0;
        const qint64 started = clock.elapsed();
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            emit main.control<toolkit::Label>(feature.label).clicked();
            toolkit::Form* form = shell.screen(feature.screen);
            if (!form || !form->isVisible()) {
                std::fprintf(stderr, "open_close_cycles: %s did not open\n", name.c_str());
                return 1;
            }
            if (withEngine) {
                PagesLoaded pages(*form);
                if (!test::runEventsUntil([&] { return pages.count >= 2; }, PageWaitMs))
                    ++slowPages;
            } else {
                QCoreApplication::processEvents(); // the screen's own start-up turns
            }
            form->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (shell.screen(feature.screen) || !main.isVisible()) {
                std::fprintf(stderr,
                             "open_close_cycles: closing %s did not go back to the main "
                             "screen\n",
                             name.c_str());
                return 1;
            }
            if (cycle % FirstReportAt == 0 || cycle == cycles) {
                const long rss = residentKiB();
                if (cycle == FirstReportAt)
                    rssFirst = rss;
                rssLast = rss;
                std::printf("%s cycle %d: rss %ld KiB, helpers %d\n", name.c_str(), cycle, rss,
                            helperProcesses());
                std::fflush(stdout);
            }
        }
        if (rssFirst >= 0)
            std::printf("%s rss growth from cycle %d to %d: %.1f MiB\n", name.c_str(),
                        FirstReportAt, cycles, (rssLast - rssFirst) / 1024.0);
        std::printf("%s: %d cycles in %.1f s, %d with pages not loaded within %d ms\n",
                    name.c_str(), cycles, (clock.elapsed() - started) / 1000.0, slowPages,
                    PageWaitMs);
        std::fflush(stdout);
    }

    test::runEventsUntil([] { return false; }, SettleAfterMs);
    const int helpersAtEnd = helperProcesses();
    std::printf("helpers at end: %d\n", helpersAtEnd);
    std::printf("rss at end: %ld KiB\n", residentKiB());
    std::fflush(stdout);
    emit main.control<toolkit::Label>("Label6").clicked(); // Quit
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    toolkit::applyToolkitDefaults(app);
    QApplication::setQuitOnLastWindowClosed(false);
    const int cycles = argc > 1 ? std::atoi(argv[1]) : DefaultCycles;
    const bool withEngine = argc <= 2 || std::string_view(argv[2]) != "--without-engine";
    if (cycles <= 0 || argc > 3 || (argc == 3 && withEngine)) {
        std::fprintf(stderr, "usage: open_close_cycles [CYCLES] [--without-engine]\n");
        return 2;
    }

    app::Shell shell(app::makeScreen, [] { QCoreApplication::exit(0); });
    shell.start();
    if (withEngine)
        sponsor::startPanelEngine(*shell.screen(ScreenId::MainMenu));
    int failed = 0;
    QTimer::singleShot(0, &app, [&] {
        failed = run(shell, cycles, withEngine);
        if (failed)
            QCoreApplication::exit(failed);
    });
    const int status = QApplication::exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
