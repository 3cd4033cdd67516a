#pragma once

// Whether a sound server answers: the tests that record what it plays need one (the test command
// starts one with a null sink).
#include <plektaro/audio/sound_output.h>
#include <plektaro/tests/support/busy_machine.h>
#include <plektaro/tests/support/event_loop_wait.h>
#include <plektaro/tests/support/services.h>
#include <plektaro/tests/ui/tuner/sink_recorder.h>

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
// waits for it), on a machine kept busy all the while: what is heard must come through whole
// however busy the machine is. Skipped where no sound server runs.
struct OnTheSink : ::testing::Test {
    static constexpr int RecorderMs = 25;
    std::unique_ptr<BusyMachine> busy;
    std::unique_ptr<SinkRecorder> recorder;
    // The output the screens under test play through, as the program's shell would hand it.
    std::shared_ptr<audio::SoundOutput> output = std::make_shared<audio::SoundOutput>();

    void SetUp() override {
        PLEKTARO_NEED_SERVICE(soundServerRuns(), "no sound server: pactl info fails or "
                                                 "XDG_RUNTIME_DIR has no pulse socket");
        busy = std::make_unique<BusyMachine>();
        PLEKTARO_NEED_SERVICE(busy->busy(), "stress-ng does not run, so the machine is not busy");
        // Reading every RecorderMs: a shorter wait would make a PipeWire server run its whole
        // graph in cycles that short, which a busy machine misses.
        recorder = std::make_unique<SinkRecorder>(RecorderMs);
        ASSERT_TRUE(recorder->started());
        ASSERT_TRUE(runEventsUntil(
            [this] { return recorder->read(), recorder->samples().size() > 2000; }, 5000));
    }
};

} // namespace plektaro::test
