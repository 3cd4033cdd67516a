// The sound output without a sound server, and with one that goes away and comes back: a
// private server on a socket of the test's own, started and ended by the test.
#include "audio/sound_output.h"
#include "tests/support/services.h"
#include "tests/support/stderr_capture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

namespace plektaro::audio {
namespace {

using test::StderrCapture;

// Asks the condition about every 10 ms until it holds or ms have passed. The answer returned comes
// from one more call after the loop, so the condition runs at least twice and must bear repeating.
// The clock is read only between calls: a slow condition can overrun ms.
template <class Condition> bool within(int ms, Condition condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms)
        QThread::msleep(10);
    return condition();
}

std::shared_ptr<const Clip> tone() {
    auto clip = std::make_shared<Clip>();
    clip->samples.assign(std::size_t(OutputRate) * OutputChannels, 8000); // one second
    return clip;
}

// A sound server of the test's own, reached through PULSE_SERVER while the fixture lives.
struct PrivateServer : ::testing::Test {
    QTemporaryDir dir;
    QString socket;
    std::unique_ptr<QProcess> server;
    // Read while the fixture is constructed, before SetUp() sets its own value. A null array means
    // the variable was not set, which differs from set but empty.
    QByteArray previous = qgetenv("PULSE_SERVER");

    void SetUp() override {
        PLEKTARO_NEED_SERVICE(pulseaudioInstalled(), "pulseaudio is not installed");
        socket = dir.filePath("native");
        QDir(dir.path()).mkdir("run");
        QFile::setPermissions(dir.filePath("run"), QFileDevice::ReadOwner |
                                                       QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner);
        qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
    }
    void TearDown() override {
        stop();
        if (previous.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", previous);
    }

    static bool pulseaudioInstalled() {
        QProcess which;
        which.start("sh", {"-c", "command -v pulseaudio"});
        return which.waitForFinished(5000) && which.exitCode() == 0;
    }

    bool start() {
        server = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
        env.insert("HOME", dir.path());
        // The variable is meant for the clients, that is this process and pactl; the server gets
        // an environment without it.
        env.remove("PULSE_SERVER");
        server->setProcessEnvironment(env);
        // Without daemonizing, the child process is the server itself, so kill() in stop() reaches
        // it. The idle and exit options keep it up between clients, and the null sink takes sound
        // without any hardware.
        server->start("pulseaudio",
                      {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                       "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket,
                       "--load=module-null-sink sink_name=spare"});
        // A started process may not listen yet, so wait for the socket file and then for a reply.
        return server->waitForStarted(5000) &&
               within(10000, [this] { return QFileInfo(socket).exists() && answers(); });
    }
    // Kills the server, which then has no chance to tidy up, so the socket file is removed here; a
    // leftover would let the next start() see a socket too early. With no server it does nothing,
    // so TearDown() may follow a stop() in the test.
    void stop() {
        if (!server)
            return;
        server->kill();
        server->waitForFinished(5000);
        server.reset();
        QFile::remove(socket);
    }
    bool answers() const {
        QProcess pactl;
        pactl.start("pactl", {"info"});
        return pactl.waitForFinished(5000) && pactl.exitCode() == 0;
    }
    // How many streams play into the private server.
    int streams() const {
        // The short listing prints one line per stream, so the newlines are the count; no output
        // counts as 0.
        QProcess pactl;
        pactl.start("pactl", {"list", "short", "sink-inputs"});
        pactl.waitForFinished(5000);
        return int(pactl.readAllStandardOutput().count('\n'));
    }
};

TEST_F(PrivateServer, WithoutAServerSoundsStaySilentAndSaySoOnce) {
    StderrCapture capture;
    {
        // The block destroys the output before the capture ends, so whatever it prints while
        // closing is counted as well.
        SoundOutput output;
        output.open();
        for (int i = 0; i < 5; ++i) {
            const Mixer::VoiceId voice = output.play(tone());
            output.release(voice);
        }
        // The condition can't come true: this is a plain 500 ms wait that gives late messages time
        // to appear.
        within(500, [] { return false; });
        EXPECT_FALSE(output.isOpen());
    }
    const std::string err = capture.finish();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("plektaro: no sound: no sound server"), std::string::npos) << err;
}

TEST_F(PrivateServer, AServerThatGoesAwayAndComesBackIsUsedFromTheNextSoundOn) {
    StderrCapture capture;
    SoundOutput output;
    output.play(tone()); // no server yet: silent
    EXPECT_FALSE(within(300, [&] { return output.isOpen(); }));

    ASSERT_TRUE(start());
    output.play(tone()); // connects, and sounds once the stream is open
    EXPECT_TRUE(within(5000, [&] { return output.isOpen(); }));
    EXPECT_TRUE(within(5000, [&] { return streams() == 1; })) << "one stream, kept open";
    output.play(tone());
    output.play(tone());
    EXPECT_EQ(streams(), 1) << "every sound goes through the same stream";

    stop();
    // No sound is played between stop() and here, so the output has to notice the loss by itself.
    EXPECT_TRUE(within(5000, [&] { return !output.isOpen(); }));
    output.play(tone()); // the server is gone: silent, nothing waits
    ASSERT_TRUE(start());
    output.play(tone());
    EXPECT_TRUE(within(5000, [&] { return output.isOpen(); }));
    EXPECT_TRUE(within(5000, [&] { return streams() == 1; }));

    const std::string err = capture.finish();
    // Two silent stretches, before the first start() and after stop(), share a single line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "said once: " << err;
}

} // namespace
} // namespace plektaro::audio
