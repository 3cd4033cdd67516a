#pragma once

// Tests that need a service the test command starts (the X display, the sound sink) or a setting
// it makes (the engine's sandbox off as root). Run by hand without it, such a test skips; under
// the test command, which exports PLEKTARO_REQUIRE_SERVICES=1, a missing service fails the test
// instead, so the suite cannot pass with the test unexercised.
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace plektaro::test {

inline bool servicesRequired() {
    return qEnvironmentVariable("PLEKTARO_REQUIRE_SERVICES") == QLatin1String("1");
}

} // namespace plektaro::test

// Ends the current test unless `available`: skipped, or failed under the test command. `why`
// says what is missing (anything a gtest message takes: "no sound server: " << detail).
#define PLEKTARO_NEED_SERVICE(available, why)                                                      \
    do {                                                                                           \
        if (!(available)) {                                                                        \
            if (::plektaro::test::servicesRequired())                                              \
                FAIL() << "the test command provides this, yet " << why;                           \
            else                                                                                   \
                GTEST_SKIP() << why;                                                               \
        }                                                                                          \
    } while (false)
