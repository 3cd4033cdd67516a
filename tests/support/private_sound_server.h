#pragma once

// A PulseAudio server of a test's own, on a socket in a temporary folder, reached through
// PULSE_SERVER while the object lives (what the variable was before comes back after). The test
// starts it, ends it and starts it again as it likes.
//
// Each start runs in a runtime folder of its own, so that nothing a server that was killed left
// behind (its pid file, its lock) can stand in the next one's way; a start counts as done only
// once the server runs, its socket is there and it answers, and when it does not come up the
// reason is the server's own words (why()). The server gets no display and no session bus: with
// either it could try to start or find one, and wait for it.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace plektaro::test {

// Waits, at most `ms`, for `condition`, and says whether it held.
template <class Condition> bool within(int ms, Condition condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms)
        QThread::msleep(10);
    return condition();
}

class PrivateSoundServer {
public:
    static constexpr int StartMs = 10000;
    static constexpr int ClientMs = 5000;

    PrivateSoundServer()
        : socket_(dir_.filePath("native"))
        , previous_(qgetenv("PULSE_SERVER")) {
        qputenv("PULSE_SERVER", ("unix:" + socket_).toLocal8Bit());
    }
    ~PrivateSoundServer() {
        stop();
        if (previous_.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", previous_);
    }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // Whether pulseaudio and the clients the tests use are installed.
    static bool installed() {
        QProcess which;
        which.start("sh", {"-c", "command -v pulseaudio && command -v pactl && command -v paplay"});
        return which.waitForFinished(ClientMs) && which.exitCode() == 0;
    }

    // Starts the server with `modules` loaded beside its socket (each "name arguments…"), and
    // waits until it answers. On failure why() says what happened.
    bool start(const QStringList& modules = {}) {
        stop();
        const QString run = dir_.filePath(QString("run-%1").arg(++starts_));
        QDir().mkpath(run);
        QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", run);
        env.insert("HOME", dir_.path());
        env.remove("PULSE_SERVER");
        env.remove("DISPLAY");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir_.filePath("no-bus"));
        server_ = std::make_unique<QProcess>();
        server_->setProcessEnvironment(env);
        server_->setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments{"-n",
                              "--daemonize=no",
                              "--exit-idle-time=-1",
                              "--disallow-exit",
                              "--log-target=stderr",
                              "--load=module-native-protocol-unix auth-anonymous=1 socket=" +
                                  socket_};
        for (const QString& module : modules)
            arguments << "--load=" + module;
        server_->start("pulseaudio", arguments);
        if (!server_->waitForStarted(ClientMs)) {
            why_ = "pulseaudio did not start: " + server_->errorString();
            return false;
        }
        const bool up = within(StartMs, [this] {
            return !running() || (QFileInfo::exists(socket_) && pactl({"info"}));
        });
        if (up && running())
            return true;
        why_ = running() ? QString("pulseaudio runs but did not answer within %1 ms").arg(StartMs)
                         : "pulseaudio ended";
        why_ += "; it said: " + QString::fromLocal8Bit(server_->readAll());
        return false;
    }

    // Ends the server (as a crash would) and waits until it is gone and its socket with it.
    void stop() {
        if (!server_)
            return;
        server_->kill();
        server_->waitForFinished(ClientMs);
        server_.reset();
        QFile::remove(socket_);
    }

    bool running() const { return server_ && server_->state() == QProcess::Running; }
    const QString& why() const { return why_; }
    const QTemporaryDir& folder() const { return dir_; }

    // Runs pactl against the server; its output into `out` when given.
    static bool pactl(const QStringList& arguments, QByteArray* out = nullptr) {
        QProcess process;
        process.start("pactl", arguments);
        const bool ok = process.waitForFinished(ClientMs) && process.exitCode() == 0;
        if (out)
            *out = process.readAllStandardOutput();
        return ok;
    }
    // How many lines `pactl list short WHAT` prints: sink-inputs (streams playing),
    // source-outputs (streams recording), sinks, …
    static int count(const QString& what) {
        QByteArray out;
        pactl({"list", "short", what}, &out);
        return int(out.count('\n'));
    }

private:
    QTemporaryDir dir_;
    QString socket_;
    QByteArray previous_;
    std::unique_ptr<QProcess> server_;
    QString why_;
    int starts_ = 0;
};

} // namespace plektaro::test
