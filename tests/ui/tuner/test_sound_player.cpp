// The sound player with files it must refuse, and with the files it turns into clips.
#include <plektaro/core/formats/little_endian.h>
#include <plektaro/core/formats/wav_header.h>
#include <plektaro/tests/support/byte_view.h>
#include <plektaro/tests/support/stderr_capture.h>
#include <plektaro/tests/ui/tuner/tone_file.h>
#include <plektaro/ui/sound/sound_player.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace plektaro::sound {

namespace {

using test::StderrCapture;

// Ends the test process if the scope is not left in time: a hang becomes a failure.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
            std::unique_lock lock(mutex_);
            // With a predicate, wait_for returns the predicate's last value, so it is false only
            // when the limit passes with finished_ still unset. A wake-up without cause, or a
            // scope left before the thread gets here, does not end the process.
            if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
                // Goes to stdout because stderr is being captured while the guarded player runs,
                // and is flushed because abort() need not write out buffered text.
                std::fputs("watchdog: the sound player hung\n", stdout);
                std::fflush(stdout);
                std::abort();
            }
        }) {}
    // Sets the flag under the mutex, so the change cannot fall between the thread's check of the
    // predicate and its sleep. The inner block releases the mutex before join(), because the
    // thread must take it again to leave its wait.
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    // Declared last: members are constructed in declaration order, and the thread uses the three
    // above as soon as it starts.
    std::thread thread_;
};

// Counts lines that end in a newline and contain the text, each once. An unfinished last line does
// not count: "a\nb" has no line containing "b".
int lineCount(const std::string& text, std::string_view containing) {
    int count = 0;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        count += text.substr(start, end - start).find(containing) != std::string::npos;
    return count;
}

constexpr std::string_view WarningMark = "cannot play sound";

// Each test runs in its own empty working directory.
struct InWorkingDir : ::testing::Test {
    QTemporaryDir dir;
    Output output = std::make_shared<audio::SoundOutput>();
    QString previous = QDir::currentPath();

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    // Leaves the directory before the fixture's destructor runs, where QTemporaryDir deletes it.
    void TearDown() override { QDir::setCurrent(previous); }

    QString pathOf(const QString& name) const { return dir.filePath(name); }
};

QByteArray patched(QByteArray bytes, std::size_t at, std::uint32_t value) {
    storeU32(test::bytesOf(bytes), at, value);
    return bytes;
}

struct BadSound {
    const char* name;
    void (*make)(const QString& path);
    std::string_view reason;
};

void PrintTo(const BadSound& b, std::ostream* os) {
    *os << b.name;
}

const QByteArray Good = test::toneBytes({});

void makeNothing(const QString&) {}
void makeEmpty(const QString& p) {
    test::writeFile(p, {});
}
void makeText(const QString& p) {
    test::writeFile(p, "G string tuned to 196 Hz\n");
}
void makeTruncatedHeader(const QString& p) {
    // Thirty bytes end inside the 44-byte header. The RIFF size still states the full length, so
    // that is the mismatch reported, before the missing chunks matter.
    test::writeFile(p, Good.left(30));
}
// RIFF and data sizes as a writer leaves them that never finished its file.
void makeClaims4GB(const QString& p) {
    // Offset 4 holds the RIFF size and offset 40 the size of the data chunk. The two values differ
    // by 36, the header bytes between the RIFF size field and the samples, so they agree with each
    // other and only the real file length contradicts them.
    test::writeFile(p, patched(patched(Good, 4, 0xFFFFFFF8), 40, 0xFFFFFFD4));
}
void makeDataClaims4GB(const QString& p) {
    // The RIFF size stays true here, so the check gets past it and must find the mismatch in the
    // data chunk.
    test::writeFile(p, patched(Good, 40, 0xFFFFFFD4));
}
void makeFloat16(const QString& p) {
    QByteArray bytes = Good;
    bytes[20] = 3; // the format code: floating point, but in 16 bits
    test::writeFile(p, bytes);
}
void makeTooLarge(const QString& p) {
    QFile file(p);
    // Starts with a valid sound, so that its size alone, one byte over the limit, is the reason to
    // refuse it.
    if (file.open(QIODevice::WriteOnly) && file.write(Good) == Good.size())
        file.resize(MaxSoundFileBytes + 1); // sparse: costs no disk
}
// Opening a FIFO to read blocks until a writer comes, and none does here, so a player that simply
// opened it would hang.
void makeFifo(const QString& p) {
    ::mkfifo(QFile::encodeName(p).constData(), 0600);
}
void makeDirectory(const QString& p) {
    QDir().mkdir(p);
}

// clang-format off
const BadSound BadSounds[] = {
    {"Missing",         makeNothing,         "file not found"},
    {"Empty",           makeEmpty,           "the file is empty"},
    {"Text",            makeText,            reasonOf(WavProblem::NotRiff)},
    {"TruncatedHeader", makeTruncatedHeader, reasonOf(WavProblem::RiffSizeBeyondFile)},
    {"Claims4GB",       makeClaims4GB,       reasonOf(WavProblem::RiffSizeBeyondFile)},
    {"DataClaims4GB",   makeDataClaims4GB,   reasonOf(WavProblem::DataBeyondFile)},
    {"Float16Samples",  makeFloat16,         reasonOf(WavProblem::BitsPerSample)},
    {"TooLarge",        makeTooLarge,        "the file is larger than 16 MiB"},
    {"Fifo",            makeFifo,            "it is not a regular file"},
    {"Directory",       makeDirectory,       "it is a folder, not a file"},
};
// clang-format on

class RefusedSound : public InWorkingDir, public ::testing::WithParamInterface<BadSound> {};

TEST_P(RefusedSound, StaysSilentAndSaysWhyOnOneLine) {
    const BadSound& bad = GetParam();
    bad.make(pathOf("x.wav"));
    // Made first and so destroyed last: the limit also covers the player's destructor.
    Watchdog watchdog(std::chrono::seconds(20));
    StderrCapture capture;

    WavFilePlayer player("x.wav", output);
    // Without a clip these calls must do nothing, and above all not repeat the warning from the
    // constructor.
    player.reset();
    player.play();
    player.reset();
    QTest::qWait(50);

    const std::string err = capture.finish();
    EXPECT_EQ(player.clip(), nullptr);
    EXPECT_EQ(lineCount(err, WarningMark), 1) << err;
    const std::string expected = "plektaro: cannot play sound \"" + pathOf("x.wav").toStdString() +
                                 "\": " + std::string(bad.reason) + "\n";
    // The player was given a bare name, but the warning has to show the full path. The newline in
    // the expected text proves that nothing follows the reason.
    EXPECT_NE(err.find(expected), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(SoundPlayer, RefusedSound, ::testing::ValuesIn(BadSounds),
                         [](const auto& info) { return std::string(info.param.name); });

// Every stored form the player accepts becomes the same tone at the output's format: its
// length in output frames, its level, and its pitch.
TEST_F(InWorkingDir, AcceptedFormsBecomeTheSameClip) {
    // clang-format off
    const test::Tone tones[] = {
        {},
        {.rate = 8000, .channels = 2, .bits = 8},
        {.rate = 48000, .bits = 24},
        {.rate = 22050, .channels = 2, .bits = 32},
        {.rate = 96000, .bits = 32, .floating = true},
        {.channels = 2, .bits = 24, .extensible = true},
        {.rate = 48000, .bits = 32, .floating = true, .extensible = true},
        {.seconds = 0.01, .rate = 48000, .infoChunkFirst = true},
    };
    // clang-format on
    for (std::size_t i = 0; i < std::size(tones); ++i) {
        const test::Tone& tone = tones[i];
        SCOPED_TRACE(::testing::Message() << "tone " << i << ": " << tone.rate << " Hz, "
                                          << tone.bits << " bits, " << tone.channels << " ch");
        const QString name = QString("tone%1.wav").arg(i);
        ASSERT_TRUE(test::writeTone(pathOf(name), tone));
        StderrCapture capture;
        WavFilePlayer player(name, output);
        ASSERT_NE(player.clip(), nullptr);
        EXPECT_EQ(lineCount(capture.finish(), WarningMark), 0);
        const audio::Clip& clip = *player.clip();
        EXPECT_NEAR(double(clip.frames()), tone.seconds * audio::OutputRate, 2.0);
        int peak = 0;
        int upward = 0; // zero crossings of the left side
        for (std::size_t f = 0; f < clip.frames(); ++f) {
            // Samples are interleaved: frame f has its left side at 2f and its right side at 2f +
            // 1, so frame 3 is samples 6 and 7.
            const int left = clip.samples[2 * f];
            EXPECT_EQ(clip.samples[2 * f + 1], left) << "the same tone on both sides";
            peak = std::max(peak, std::abs(left));
            // Counts a step from below zero to zero or above, which a tone makes once per cycle:
            // -3, 0, 5 counts once, at the 0. The test for f > 0 has to come first, since f is
            // unsigned and f - 1 would wrap at frame 0.
            upward += f > 0 && clip.samples[2 * (f - 1)] < 0 && left >= 0;
        }
        EXPECT_NEAR(peak, 16384, 16384 * 0.02) << "half of full scale";
        EXPECT_NEAR(upward, tone.hz * tone.seconds, 2) << "the tone's pitch";
    }
}

// A long sound plays its first seconds, and says so once: a reference tone is not a song.
TEST_F(InWorkingDir, ALongSoundPlaysItsFirstSecondsAndSaysSo) {
    // Eight bits at 8000 Hz make 968,000 bytes per channel for 121 seconds, which keeps the file
    // below the size limit so that its length alone matters.
    ASSERT_TRUE(test::writeTone(pathOf("long.wav"), {.seconds = 121, .rate = 8000, .bits = 8}));
    StderrCapture capture;
    WavFilePlayer player("long.wav", output);
    ASSERT_NE(player.clip(), nullptr);
    EXPECT_EQ(player.clip()->frames(), std::size_t(audio::MaxClipSeconds) * audio::OutputRate);
    const std::string err = capture.finish();
    EXPECT_EQ(lineCount(err, "plektaro: sound"), 1) << err;
    EXPECT_NE(err.find("plektaro: sound \"" + pathOf("long.wav").toStdString() +
                       "\" lasts 121.0 seconds; only its first 10 play\n"),
              std::string::npos)
        << err;
}

TEST_F(InWorkingDir, TheFileIsReadOnceWhenThePlayerIsMade) {
    ASSERT_TRUE(test::writeTone(pathOf("A.wav"), {.hz = 110}));
    WavFilePlayer player("A.wav", output);
    ASSERT_NE(player.clip(), nullptr);
    // A copy, so that the comparisons below would notice a change in the player's own clip.
    const std::vector<std::int16_t> checked = player.clip()->samples;
    // Replaced by another sound, then by a pipe that would block any reader: what plays is
    // still the sound that was checked.
    ASSERT_TRUE(test::writeTone(pathOf("A.wav"), {.hz = 880, .seconds = 1}));
    player.play();
    EXPECT_EQ(player.clip()->samples, checked);
    ASSERT_TRUE(QFile::remove(pathOf("A.wav")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pathOf("A.wav")).constData(), 0600), 0);
    player.reset();
    // Opening the pipe would block here, so returning at all shows that the file is left alone.
    player.play();
    EXPECT_EQ(player.clip()->samples, checked);
    player.reset();
}

TEST_F(InWorkingDir, TheFileNameIsResolvedWhenThePlayerIsMade) {
    ASSERT_TRUE(test::writeTone(pathOf("A.wav"), {}));
    WavFilePlayer player("A.wav", output);
    QTemporaryDir elsewhere;
    QDir::setCurrent(elsewhere.path());
    EXPECT_EQ(player.fileName(), "A.wav");
    EXPECT_EQ(player.path(), pathOf("A.wav"));
    EXPECT_NE(player.clip(), nullptr);
}

TEST_F(InWorkingDir, NamesAreTakenExactlyAsWritten) {
    ASSERT_TRUE(test::writeTone(pathOf("a.wav"), {}));
    StderrCapture capture;
    WavFilePlayer player("A.wav", output); // a capital A: another file
    EXPECT_EQ(player.clip(), nullptr);
    EXPECT_EQ(lineCount(capture.finish(), "file not found"), 1);
}

} // namespace
} // namespace plektaro::sound
