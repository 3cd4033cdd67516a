// main() of the tests on the real web engine: a real X display when there is one (the test
// command starts Xvfb), so the engine draws as it does for a user; the tests skip without one.
#include <plektaro/ui/toolkit/appearance.h>

#include <QApplication>

#include <gtest/gtest.h>

// Under AddressSanitizer: Chromium inside Qt WebEngine (not built with the sanitizer) deletes
// some objects through a pointer to a smaller base; the sanitizer would stop at the first one.
// An ASAN_OPTIONS of the caller still wins. Ignored in builds without the sanitizer.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    plektaro::toolkit::applyToolkitDefaults(app);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
