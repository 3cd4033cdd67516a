// The Qt sound player with files it must refuse, and with files it hands to Qt Multimedia.
#include "core/wav_header.h"
#include "tone_file.h"
#include "ui/toolkit/sound_player.h"

#include <QCoreApplication>
#include <QDir>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace plektaro::ui {
namespace {

// Everything written to standard error (file descriptor 2) while it lives.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        file_ = std::tmpfile();
        ::dup2(::fileno(file_), 2);
    }
    ~StderrCapture() { finish(); }

    std::string finish() {
        if (!file_)
            return text_;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        std::rewind(file_);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
            text_.append(buffer, n);
        std::fclose(file_);
        file_ = nullptr;
        return text_;
    }

private:
    int saved_ = -1;
    std::FILE* file_ = nullptr;
    std::string text_;
};

// Ends the test process if the scope is not left in time: a hang becomes a failure.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
            std::unique_lock lock(mutex_);
            if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
                std::fputs("watchdog: the sound player hung\n", stdout);
                std::fflush(stdout);
                std::abort();
            }
        }) {}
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
    std::thread thread_;
};

int lineCount(const std::string& text, std::string_view containing) {
    int count = 0;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        count += text.substr(start, end - start).find(containing) != std::string::npos;
    return count;
}

constexpr std::string_view WarningMark = "cannot play sound";

// Waits while `effect` loads and returns its status then. Tests also wait so that no load is
// still running in Qt's loader thread when the process ends, which the leak checker would report.
QSoundEffect::Status loaded(const QSoundEffect& effect) {
    for (int waited = 0; waited < 10000 && effect.status() == QSoundEffect::Loading; waited += 10)
        QTest::qWait(10);
    return effect.status();
}

// Each test runs in its own empty working directory.
struct InWorkingDir : ::testing::Test {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    void TearDown() override { QDir::setCurrent(previous); }

    QString pathOf(const QString& name) const { return dir.filePath(name); }
};

QByteArray patched(QByteArray bytes, int at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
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
    test::writeFile(p, Good.left(30));
}
// RIFF and data sizes as a writer leaves them that never finished its file.
void makeClaims4GB(const QString& p) {
    test::writeFile(p, patched(patched(Good, 4, 0xFFFFFFF8), 40, 0xFFFFFFD4));
}
void makeDataClaims4GB(const QString& p) {
    test::writeFile(p, patched(Good, 40, 0xFFFFFFD4));
}
void makeFloat(const QString& p) {
    QByteArray bytes = Good;
    bytes[20] = 3; // the format code
    test::writeFile(p, bytes);
}
void makeTooLarge(const QString& p) {
    QFile file(p);
    if (file.open(QIODevice::WriteOnly) && file.write(Good) == Good.size())
        file.resize(MaxSoundFileBytes + 1); // sparse: costs no disk
}
void makeFifo(const QString& p) {
    ::mkfifo(QFile::encodeName(p).constData(), 0600);
}
void makeDirectory(const QString& p) {
    QDir().mkdir(p);
}

// clang-format off
const BadSound BadSounds[] = {
    {"Missing",         makeNothing,         "no such file"},
    {"Empty",           makeEmpty,           reasonOf(WavProblem::TooShort)},
    {"Text",            makeText,            reasonOf(WavProblem::NotRiff)},
    {"TruncatedHeader", makeTruncatedHeader, reasonOf(WavProblem::RiffSizeBeyondFile)},
    {"Claims4GB",       makeClaims4GB,       reasonOf(WavProblem::RiffSizeBeyondFile)},
    {"DataClaims4GB",   makeDataClaims4GB,   reasonOf(WavProblem::DataBeyondFile)},
    {"FloatSamples",    makeFloat,           reasonOf(WavProblem::NotPcm)},
    {"TooLarge",        makeTooLarge,        "larger than 16 MiB"},
    {"Fifo",            makeFifo,            "not a regular file"},
    {"Directory",       makeDirectory,       "not a regular file"},
};
// clang-format on

class RefusedSound : public InWorkingDir, public ::testing::WithParamInterface<BadSound> {};

TEST_P(RefusedSound, StaysSilentAndSaysWhyOnOneLine) {
    const BadSound& bad = GetParam();
    bad.make(pathOf("x.wav"));
    Watchdog watchdog(std::chrono::seconds(20));
    StderrCapture capture;

    QtSoundPlayer player("x.wav");
    player.reset();
    player.play();
    player.reset();
    QTest::qWait(50);

    const std::string err = capture.finish();
    EXPECT_EQ(player.effect(), nullptr) << "Qt Multimedia never sees the file";
    EXPECT_EQ(lineCount(err, WarningMark), 1) << err;
    const std::string expected = "plektaro: cannot play sound \"" + pathOf("x.wav").toStdString() +
                                 "\": " + std::string(bad.reason) + "\n";
    EXPECT_NE(err.find(expected), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(SoundPlayer, RefusedSound, ::testing::ValuesIn(BadSounds),
                         [](const auto& info) { return std::string(info.param.name); });

// Files the header check accepts are files Qt Multimedia loads: none of them stays loading.
TEST_F(InWorkingDir, AcceptedFilesLoadInQtMultimedia) {
    // clang-format off
    const test::Tone tones[] = {
        {},
        {.rate = 8000, .channels = 2, .bits = 8},
        {.seconds = 0.01, .rate = 48000, .infoChunkFirst = true},
    };
    // clang-format on
    Watchdog watchdog(std::chrono::seconds(60));
    for (std::size_t i = 0; i < std::size(tones); ++i) {
        SCOPED_TRACE(i);
        const QString name = QString("tone%1.wav").arg(i);
        ASSERT_TRUE(test::writeTone(pathOf(name), tones[i]));
        StderrCapture capture;
        QtSoundPlayer player(name);
        ASSERT_NE(player.effect(), nullptr);
        EXPECT_EQ(player.effect()->source(), QUrl::fromLocalFile(pathOf(name)));
        EXPECT_FALSE(player.effect()->isPlaying()) << "silent until played";
        EXPECT_EQ(loaded(*player.effect()), QSoundEffect::Ready);
        EXPECT_EQ(lineCount(capture.finish(), WarningMark), 0);
    }
}

TEST_F(InWorkingDir, TheFileNameIsResolvedWhenThePlayerIsMade) {
    ASSERT_TRUE(test::writeTone(pathOf("A.wav"), {}));
    QtSoundPlayer player("A.wav");
    QTemporaryDir elsewhere;
    QDir::setCurrent(elsewhere.path());
    EXPECT_EQ(player.fileName(), "A.wav");
    EXPECT_EQ(player.path(), pathOf("A.wav"));
    ASSERT_NE(player.effect(), nullptr);
    EXPECT_EQ(player.effect()->source(), QUrl::fromLocalFile(pathOf("A.wav")));
    EXPECT_EQ(loaded(*player.effect()), QSoundEffect::Ready);
}

TEST_F(InWorkingDir, NamesAreTakenExactlyAsWritten) {
    ASSERT_TRUE(test::writeTone(pathOf("a.wav"), {}));
    StderrCapture capture;
    QtSoundPlayer player("A.wav"); // a capital A: another file
    EXPECT_EQ(player.effect(), nullptr);
    EXPECT_EQ(lineCount(capture.finish(), "no such file"), 1);
}

} // namespace
} // namespace plektaro::ui
