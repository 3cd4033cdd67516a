#include "shell.h"

#include "ui/toolkit/appearance.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    plektaro::ui::applyToolkitDefaults(app);
    // Screens come and go; the program ends only through Quit, an Exit item, or closing the
    // main screen.
    QApplication::setQuitOnLastWindowClosed(false);

    plektaro::app::Shell shell(plektaro::app::makeScreen, [] { QCoreApplication::exit(0); });
    shell.start();
    const int status = QApplication::exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
