#pragma once

// Whether a sound server answers: the tests that record what it plays need one (the test command
// starts one with a null sink).
#include "sink_recorder.h"
#include "tests/support/event_loop_wait.h"
#include "tests/support/services.h"

#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace plektaro::test {

inline bool soundServerRuns() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QFileInfo::exists(runtime + "/pulse/native"))
        return false;
    QProcess pactl;
    pactl.start("pactl", {"info"});
    return pactl.waitForFinished(5000) && pactl.exitStatus() == QProcess::NormalExit &&
           pactl.exitCode() == 0;
}

// A test that listens to the sink: a recorder connected before anything plays, which has
// already heard silence (an idle null sink renders far ahead, and a recorder that connects late
// waits for it). Skipped where no sound server runs.
struct OnTheSink : ::testing::Test {
    std::unique_ptr<SinkRecorder> recorder;

    void SetUp() override {
        PLEKTARO_NEED_SERVICE(soundServerRuns(), "no sound server: pactl info fails or "
                                                 "XDG_RUNTIME_DIR has no pulse socket");
        recorder = std::make_unique<SinkRecorder>();
        ASSERT_TRUE(recorder->started());
        ASSERT_TRUE(runEventsUntil(
            [this] { return recorder->read(), recorder->samples().size() > 2000; }, 5000));
    }
};

} // namespace plektaro::test
