#pragma once

// Keeps the machine as busy as a build beside the program does: a stress-ng mix of CPU (two
// workers a core), memory (two workers touching 256 MB each) and disk (one worker writing 256 MB
// in a folder of its own) work, for as long as the object lives. The sound tests hear the program
// through it: a sound must come through whole however busy the machine is.
#include <plektaro/tests/support/services.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <sys/prctl.h>

namespace plektaro::test {

class BusyMachine {
public:
    BusyMachine() {
        if (QStandardPaths::findExecutable("stress-ng").isEmpty() || !folder_.isValid())
            return;
        const QString cpus = QString::number(2 * QThread::idealThreadCount());
        // Ended with the test program, should it end without ending the load.
        stress_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        stress_.start("stress-ng", {"--cpu", cpus, "--vm", "2", "--vm-bytes", "256M", "--hdd", "1",
                                    "--hdd-bytes", "256M", "--temp-path", folder_.path(),
                                    "--timeout", "300s", "--quiet"});
        stress_.waitForStarted(5000);
    }
    ~BusyMachine() {
        // stress-ng ends its workers when it is asked to end.
        stress_.terminate();
        if (!stress_.waitForFinished(10000)) {
            stress_.kill();
            stress_.waitForFinished(5000);
        }
    }
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

    bool busy() const { return stress_.state() == QProcess::Running; }

private:
    QTemporaryDir folder_;
    QProcess stress_;
};

} // namespace plektaro::test
