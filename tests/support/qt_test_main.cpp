// Shared main() of the widget tests: one QApplication for the whole run, on the offscreen
// platform unless the test command asks for a real display.
#include "ui/toolkit/appearance.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    plektaro::ui::applyToolkitDefaults(app);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // As the program does: what the tests' objects left for deletion (a sound's audio output, a
    // page view) goes while the application is whole, not in the static teardown after it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
