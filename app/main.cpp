#include <plektaro/app/shell.h>

#include <plektaro/ui/diagnostics/diagnostics.h>
#include <plektaro/ui/sponsor/panel_engine_loader.h>
#include <plektaro/ui/toolkit/appearance.h>

#include <QApplication>

int main(int argc, char** argv) {
    plektaro::diagnostics::installDiagnostics();
    QApplication app(argc, argv);
    plektaro::toolkit::applyToolkitDefaults(app);
    // Screens come and go; the program ends only through Quit, an Exit item, or closing the
    // main screen.
    QApplication::setQuitOnLastWindowClosed(false);

    plektaro::app::Shell shell(plektaro::app::makeScreen, [] { QCoreApplication::exit(0); });
    shell.start();
    // The sponsor panels' browser engine loads once the main screen is on view.
    plektaro::sponsor::startPanelEngine(*shell.screen(plektaro::ScreenId::MainMenu));
    const int status = QApplication::exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
