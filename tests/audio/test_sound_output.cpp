// The sound output without a sound server, with one that goes away and comes back, and with one
// that refuses its stream: a private server on a socket of the test's own, started and ended by
// the test.
#include <plektaro/audio/sound_output.h>
#include <plektaro/tests/support/private_sound_server.h>
#include <plektaro/tests/support/services.h>
#include <plektaro/tests/support/stderr_capture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace plektaro::audio {
namespace {

using test::StderrCapture;
using test::within;

std::shared_ptr<const Clip> tone() {
    auto clip = std::make_shared<Clip>();
    clip->samples.assign(std::size_t(OutputRate) * OutputChannels, 8000); // one second
    return clip;
}

// A sound server of the test's own, started by the test when it likes.
struct PrivateServer : ::testing::Test {
    test::PrivateSoundServer server;

    void SetUp() override {
        PLEKTARO_NEED_SERVICE(test::PrivateSoundServer::installed(), "pulseaudio is not installed");
    }
    static int streams() { return test::PrivateSoundServer::count("sink-inputs"); }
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

    ASSERT_TRUE(server.start({"module-null-sink sink_name=spare"})) << server.why().toStdString();
    output.play(tone()); // connects, and sounds once the stream is open
    EXPECT_TRUE(within(5000, [&] { return output.isOpen(); }));
    EXPECT_TRUE(within(5000, [&] { return streams() == 1; })) << "one stream, kept open";
    output.play(tone());
    output.play(tone());
    EXPECT_EQ(streams(), 1) << "every sound goes through the same stream";

    server.stop();
    EXPECT_TRUE(within(5000, [&] { return !output.isOpen(); }));
    output.play(tone()); // the server is gone: silent, nothing waits
    ASSERT_TRUE(server.start({"module-null-sink sink_name=spare"})) << server.why().toStdString();
    output.play(tone());
    EXPECT_TRUE(within(5000, [&] { return output.isOpen(); }));
    EXPECT_TRUE(within(5000, [&] { return streams() == 1; }));

    const std::string err = capture.finish();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "said once: " << err;
}

// A server without a sink refuses the stream: the sound stays silent, says why once, and the
// first sound after a sink has come plays, on one stream.
TEST_F(PrivateServer, AStreamTheServerRefusedIsMadeAgainForTheNextSound) {
    ASSERT_TRUE(server.start()) << server.why().toStdString();
    StderrCapture capture;
    SoundOutput output;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        output.play(tone());
        EXPECT_FALSE(within(500, [&] { return output.isOpen(); }));
        EXPECT_EQ(streams(), 0);
    }
    ASSERT_TRUE(
        test::PrivateSoundServer::pactl({"load-module", "module-null-sink", "sink_name=late"}));
    output.play(tone());
    EXPECT_TRUE(within(5000, [&] { return output.isOpen(); }));
    EXPECT_TRUE(within(5000, [&] { return streams() == 1; }));
    output.play(tone());
    EXPECT_EQ(streams(), 1) << "the stream made at last stays the one";

    const std::string err = capture.finish();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "said once: " << err;
    EXPECT_NE(err.find("plektaro: no sound: "), std::string::npos) << err;
}

} // namespace
} // namespace plektaro::audio
