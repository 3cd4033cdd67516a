// Every file of the bad-file corpus (made by make_bad_files.py, listed in its manifest) reaches
// its defined outcome: a picture is shown or refused with a reason, a sound plays or is refused.
// Nothing may crash or hang; the slowest case's time is printed as a figure.
#include <plektaro/ui/scale_viewer/picture_loader.h>
#include <plektaro/ui/sound/sound_player.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace plektaro::screens {

using sound::WavFilePlayer;
namespace {

struct Case {
    QString kind;
    QString name;
    QString outcome;
};

QString corpus() {
    return qEnvironmentVariable("PLEKTARO_BAD_FILES");
}

std::vector<Case> casesOf(const QString& kind) {
    QFile manifest(corpus() + QStringLiteral("/manifest.txt"));
    std::vector<Case> cases;
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text))
        return cases;
    while (!manifest.atEnd()) {
        const QStringList words = QString::fromUtf8(manifest.readLine()).trimmed().split(u' ');
        if (words.size() == 3 && words[0] == kind)
            cases.push_back({words[0], words[1], words[2]});
    }
    return cases;
}

struct BadFiles : ::testing::Test {
    QString previous = QDir::currentPath();
    void SetUp() override {
        if (corpus().isEmpty())
            GTEST_SKIP() << "PLEKTARO_BAD_FILES names no corpus";
        ASSERT_TRUE(QDir::setCurrent(corpus()));
    }
    void TearDown() override { QDir::setCurrent(previous); }

    // Opens every file of the corpus's `kind` ("picture", "sound") with `open`, timed, and checks
    // what came of it with `check`; prints the slowest opening.
    template <class Open, class Check> void forEveryFile(const char* kind, Open open, Check check) {
        const std::vector<Case> cases = casesOf(QString::fromLatin1(kind));
        ASSERT_FALSE(cases.empty());
        qint64 slowest = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name.toStdString());
            QElapsedTimer clock;
            clock.start();
            auto&& opened = open(c.name);
            slowest = std::max(slowest, clock.nsecsElapsed());
            check(c, opened);
        }
        std::printf("bad-file corpus: %zu %ss, slowest outcome %.1f ms\n", cases.size(), kind,
                    slowest / 1e6);
    }
};

TEST_F(BadFiles, EveryPictureIsShownOrRefusedWithAReason) {
    forEveryFile(
        "picture", [](const QString& name) { return loadPicture(name); },
        [](const Case& c, const PictureLoad& load) {
            EXPECT_EQ(load.ok() ? "shown" : "refused", c.outcome.toStdString())
                << load.reason.toStdString();
            EXPECT_EQ(load.ok(), load.reason.isEmpty());
        });
}

TEST_F(BadFiles, EverySoundPlaysOrIsRefusedWithoutHanging) {
    forEveryFile(
        "sound",
        [](const QString& name) {
            // Read and decoded by the time its clip is asked for.
            auto player =
                std::make_unique<WavFilePlayer>(name, std::make_shared<audio::SoundOutput>());
            player->clip();
            return player;
        },
        [](const Case& c, const std::unique_ptr<WavFilePlayer>& player) {
            const bool played = player->clip() != nullptr;
            EXPECT_EQ(played ? "played" : "refused", c.outcome.toStdString());
            if (played) {
                EXPECT_GT(player->clip()->frames(), 0u);
            }
            player->reset();
            player->play(); // harmless either way
            player->reset();
        });
}

} // namespace
} // namespace plektaro::screens
