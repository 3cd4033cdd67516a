// Shared main() of the widget tests: one QApplication for the whole run, on the offscreen
// platform unless the test command asks for a real display.
#include <plektaro/ui/diagnostics/diagnostics.h>
#include <plektaro/ui/toolkit/appearance.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    // As the program does: its warnings read as the user sees them.
    plektaro::diagnostics::installDiagnostics();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's settings file lies in the user's configuration folder: every test run gets
    // a private, empty one, so that no test reads the user's choices or writes over them.
    QTemporaryDir configuration;
    if (!configuration.isValid())
        qFatal("no temporary folder for the settings");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuration.path()));
    int status = 0;
    {
        QApplication app(argc, argv);
        plektaro::toolkit::applyToolkitDefaults(app);
        QApplication::setQuitOnLastWindowClosed(false);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
        // As the program does: what the tests' objects left for deletion (a sound's audio
        // output, a page view) goes while the application is whole.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Every test object and the application are gone; what is left is the libraries' static
    // teardown (the sound library's runs while its sound-server thread is still going). A sound
    // test process once crashed after all its tests had passed, with none of our code left to
    // run, so the verdict is final here: leaks are checked now (under the address sanitizer),
    // then the process ends.
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    std::fflush(nullptr);
    configuration.remove();
    std::_Exit(status);
}
