#pragma once

// Whether a sound server answers: the tests that record what it plays need one (the test command
// starts one with a null sink).
#include <QFileInfo>
#include <QProcess>
#include <QString>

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

} // namespace plektaro::test
