// The tuner's input on a sound server of the test's own (a private server on a socket of its
// own, started and ended by the test): a string played into a null sink and heard through its
// monitor, no server, a source that goes away.
#include <plektaro/audio/sound_input.h>
#include <plektaro/tests/support/counting_heap.h>
#include <plektaro/tests/support/private_sound_server.h>
#include <plektaro/tests/support/services.h>
#include <plektaro/tests/support/stderr_capture.h>
#include <plektaro/tests/support/string_tone.h>
#include <plektaro/tests/support/string_tone_wav.h>

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plektaro::audio {
namespace {

using test::StderrCapture;
using test::within;

constexpr double SinkRate = 48000.0;
const QString Sink = "strings";
const std::string Monitor = "strings.monitor";
// The sink the tests play into: the input's own format, so the server converts nothing.
const QString SinkModuleArgs = "sink_name=strings format=float32le rate=48000 channels=1";

double centsBetween(double hz, double referenceHz) {
    return 1200.0 * std::log2(hz / referenceHz);
}

// Every reading the input hands on, with when it came.
struct Heard {
    struct Entry {
        SoundInput::Reading reading;
        std::chrono::steady_clock::time_point at;
    };
    mutable std::mutex mutex;
    std::vector<Entry> entries;

    Heard() { entries.reserve(4096); }
    void operator()(const SoundInput::Reading& reading) {
        const std::lock_guard lock(mutex);
        entries.push_back({reading, std::chrono::steady_clock::now()});
    }
    std::vector<Entry> all() const {
        const std::lock_guard lock(mutex);
        return entries;
    }
    void clear() {
        const std::lock_guard lock(mutex);
        entries.clear();
    }
    bool noInput() const {
        const std::lock_guard lock(mutex);
        return std::any_of(entries.begin(), entries.end(),
                           [](const Entry& e) { return e.reading.noInput; });
    }
};

// A plucked low E string, `detuneCents` off, ringing long, as a float WAV file at the sink's rate.
void writeString(const QString& path, double detuneCents) {
    ASSERT_TRUE(test::writeFloatWav(path, test::ringingLowE(detuneCents, SinkRate), SinkRate));
}

// A sound server of the test's own, with a null sink to play strings into.
struct ListeningServer : ::testing::Test {
    test::PrivateSoundServer server;

    void SetUp() override {
        PLEKTARO_NEED_SERVICE(test::PrivateSoundServer::installed(), "pulseaudio is not installed");
    }
    bool start() {
        const bool up = server.start({"module-null-sink " + SinkModuleArgs});
        EXPECT_TRUE(up) << server.why().toStdString();
        return up;
    }
    static bool pactl(const QStringList& arguments, QByteArray* out = nullptr) {
        return test::PrivateSoundServer::pactl(arguments, out);
    }
    // How many streams record from the private server.
    static int recordingStreams() { return test::PrivateSoundServer::count("source-outputs"); }
    // The index of the module that made the sink played into, or empty.
    static QString sinkModule() {
        QByteArray out;
        pactl({"list", "short", "modules"}, &out);
        for (const QByteArray& line : out.split('\n'))
            if (line.contains("module-null-sink") && line.contains("sink_name=" + Sink.toUtf8()))
                return QString::fromUtf8(line.split('\t').value(0));
        return {};
    }
    // Plays a low E string `detuneCents` off into the sink, to its end.
    bool play(double detuneCents) {
        const QString wav = server.folder().filePath("string.wav");
        writeString(wav, detuneCents);
        QProcess paplay;
        paplay.start("paplay", {"--device=" + Sink, wav});
        return paplay.waitForFinished(20000) && paplay.exitCode() == 0;
    }
    // The same, left to play on while the test goes on.
    bool playDetached(double detuneCents) {
        const QString wav = server.folder().filePath("string.wav");
        writeString(wav, detuneCents);
        return QProcess::startDetached("paplay", {"--device=" + Sink, wav});
    }
};

// The readings with a note sounding (not held) from `settle` after the first one on.
std::vector<PitchReading> settledNotes(const std::vector<Heard::Entry>& entries,
                                       std::chrono::milliseconds settle) {
    std::vector<PitchReading> notes;
    const auto first = std::find_if(entries.begin(), entries.end(), [](const Heard::Entry& e) {
        return e.reading.pitch && !e.reading.pitch->held;
    });
    if (first == entries.end())
        return notes;
    for (auto e = first; e != entries.end(); ++e)
        if (e->reading.pitch && !e->reading.pitch->held && e->at - first->at >= settle)
            notes.push_back(*e->reading.pitch);
    return notes;
}

TEST_F(ListeningServer, AStringPlayedIntoTheSinkIsReadThroughItsMonitor) {
    ASSERT_TRUE(start());
    Heard heard;
    SoundInput input(std::ref(heard));
    input.start(Monitor);
    ASSERT_TRUE(within(5000, [&] { return input.listening(); }));
    constexpr double DetuneCents = 5.0;
    ASSERT_TRUE(play(DetuneCents));
    input.stop();

    const std::vector<Heard::Entry> entries = heard.all();
    ASSERT_FALSE(entries.empty());
    EXPECT_FALSE(entries.front().reading.pitch) << "silence before the pluck";
    EXPECT_FALSE(heard.noInput());
    // The last second and a half of the string, at least: the reading is steady by then.
    const std::vector<PitchReading> notes = settledNotes(entries, std::chrono::milliseconds(1200));
    ASSERT_GE(notes.size(), 20u) << "of " << entries.size() << " readings";
    for (const PitchReading& note : notes)
        EXPECT_NEAR(centsBetween(note.frequencyHz, test::E2Hz), DetuneCents, 0.2)
            << note.frequencyHz << " Hz";
}

// Whether each reading had a note, and the test program's heap calls so far when it came: kept
// without allocating, so that the listener adds none of its own.
struct HeapWatch {
    struct Entry {
        long heapCalls;
        bool note;
    };
    std::array<Entry, 1024> entries{};
    std::atomic<std::size_t> count{0};

    void operator()(const SoundInput::Reading& reading) {
        const long calls = test::heapCalls();
        if (const std::size_t i = count.load(); i < entries.size()) {
            entries[i] = {calls, reading.pitch.has_value()};
            count.store(i + 1);
        }
    }
};

TEST_F(ListeningServer, HearingAStringAllocatesNothing) {
    ASSERT_TRUE(start());
    HeapWatch watch;
    SoundInput input(std::ref(watch));
    input.start(Monitor);
    ASSERT_TRUE(within(5000, [&] { return input.listening(); }));
    ASSERT_TRUE(playDetached(0.0));
    // Nothing on this thread allocates while the string sounds: every heap call between the first
    // reading with a note and the last is the sound library thread's.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    input.stop();

    const std::size_t count = watch.count.load();
    std::size_t first = count, last = 0, notes = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (watch.entries[i].note) {
            first = std::min(first, i);
            last = i;
            ++notes;
        }
    ASSERT_GE(notes, 20u) << "of " << count << " readings";
    EXPECT_EQ(watch.entries[last].heapCalls - watch.entries[first].heapCalls, 0);
}

TEST_F(ListeningServer, StoppedNothingRecordsAndStartedOneStreamDoes) {
    ASSERT_TRUE(start());
    Heard heard;
    SoundInput input(std::ref(heard));
    EXPECT_EQ(recordingStreams(), 0) << "nothing records before start()";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        input.start(Monitor);
        EXPECT_TRUE(within(5000, [&] { return input.listening(); }));
        EXPECT_TRUE(within(5000, [] { return recordingStreams() == 1; }));
        input.start(Monitor); // again while listening: the old stream goes
        EXPECT_TRUE(within(5000, [&] { return input.listening(); }));
        EXPECT_EQ(recordingStreams(), 1);
        input.stop();
        EXPECT_FALSE(input.listening());
        EXPECT_TRUE(within(5000, [] { return recordingStreams() == 0; }));
        heard.clear();
        within(200, [] { return false; });
        EXPECT_TRUE(heard.all().empty()) << "nothing heard while stopped";
    }
    EXPECT_FALSE(heard.noInput());
}

TEST_F(ListeningServer, SourcesListTheDefaultOneFirst) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(pactl({"load-module", "module-null-sink", "sink_name=spare"}));
    ASSERT_TRUE(pactl({"set-default-source", "spare.monitor"}));
    const std::vector<SoundInput::Source> sources = SoundInput::sources();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].name, "spare.monitor");
    EXPECT_EQ(sources[1].name, Monitor);
    for (const SoundInput::Source& s : sources)
        EXPECT_FALSE(s.description.empty()) << s.name;
}

TEST_F(ListeningServer, WithoutAServerThereIsNoInputSaidOnce) {
    StderrCapture capture;
    Heard heard;
    {
        SoundInput input(std::ref(heard));
        for (int i = 0; i < 3; ++i) {
            input.start();
            EXPECT_TRUE(within(2000, [&] { return heard.noInput(); })) << i;
            EXPECT_FALSE(input.listening());
            heard.clear();
        }
        EXPECT_TRUE(SoundInput::sources().empty());
    }
    const std::string err = capture.finish();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("plektaro: no input: no sound server"), std::string::npos) << err;
}

TEST_F(ListeningServer, ASourceThatIsNotThereIsNoInput) {
    ASSERT_TRUE(start());
    StderrCapture capture;
    Heard heard;
    SoundInput input(std::ref(heard));
    input.start("nowhere");
    EXPECT_TRUE(within(5000, [&] { return heard.noInput(); }));
    EXPECT_FALSE(input.listening());
    EXPECT_EQ(recordingStreams(), 0);
    const std::string err = capture.finish();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("plektaro: no input: cannot record from the source"), std::string::npos)
        << err;
}

TEST_F(ListeningServer, ASourceThatGoesAwayIsNoInputUntilStartedOnOneThatIsBack) {
    ASSERT_TRUE(start());
    StderrCapture capture;
    Heard heard;
    SoundInput input(std::ref(heard));
    input.start(Monitor);
    ASSERT_TRUE(within(5000, [&] { return input.listening(); }));
    const QString module = sinkModule();
    ASSERT_FALSE(module.isEmpty());
    ASSERT_TRUE(pactl({"unload-module", module}));
    EXPECT_TRUE(within(5000, [&] { return heard.noInput(); }));
    EXPECT_FALSE(input.listening());

    ASSERT_TRUE(pactl(QStringList{"load-module", "module-null-sink"} + SinkModuleArgs.split(' ')));
    heard.clear();
    input.start(Monitor);
    ASSERT_TRUE(within(5000, [&] { return input.listening(); }));
    ASSERT_TRUE(play(0.0));
    const std::vector<PitchReading> notes =
        settledNotes(heard.all(), std::chrono::milliseconds(1200));
    ASSERT_FALSE(notes.empty());
    EXPECT_NEAR(centsBetween(notes.back().frequencyHz, test::E2Hz), 0.0, 0.2);
    EXPECT_FALSE(heard.noInput());
    const std::string err = capture.finish();
    EXPECT_NE(err.find("plektaro: no input: the source went away"), std::string::npos) << err;
}

} // namespace
} // namespace plektaro::audio
