// The Left-handed choice as the program holds it: one for every screen, kept in the settings
// file across a restart, and that file the only one written, only on a change.

#include <plektaro/app/shell.h>
#include <plektaro/core/fretboard.h>
#include <plektaro/tests/support/stderr_capture.h>
#include <plektaro/ui/chord_chart/chord_chart_layout.h>
#include <plektaro/ui/preferences/preferences.h>
#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/toolkit/windows.h>

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace plektaro::app {
namespace {

// The View menu's object name differs from screen to screen, so each screen is listed with its
// own.
struct ViewMenuOf {
    ScreenId screen;
    std::string_view menu;
};
constexpr std::array<ViewMenuOf, 3> FeatureScreens{
    {
     {ScreenId::ChordChart, "mnuView"},
     {ScreenId::Tuner, "mnuvoo"},
     {ScreenId::ScaleViewer, "mnuview"},
     }
};

// Program sessions on a configuration folder of their own.
struct LeftHandedShell : ::testing::Test {
    QTemporaryDir configuration;
    // Read while the fixture is constructed, before SetUp replaces the variable, so that TearDown
    // can put the earlier value back.
    QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    std::unique_ptr<Shell> shell;

    void SetUp() override {
        ASSERT_TRUE(configuration.isValid());
        // Has to come before any Shell is made, so that the settings it reads and writes lie in
        // the temporary folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuration.path()));
    }
    void TearDown() override {
        // The shell ends while the variable still names the temporary folder, so anything written
        // on the way out lands there too.
        end();
        qputenv("XDG_CONFIG_HOME", previous);
    }

    // Starts the program and opens the three feature screens, through their View menus.
    void startAndOpenEveryScreen() {
        shell = std::make_unique<Shell>(makeScreen, [] {});
        shell->start();
        // The screens open in a chain: the main menu's label opens the chord chart, whose menu
        // opens the tuner, whose menu opens the scale viewer. Each must be there before its own
        // item can be triggered, so the order is fixed.
        emit shell->screen(ScreenId::MainMenu)->control<toolkit::Label>("Label2").clicked();
        shell->screen(ScreenId::ChordChart)->menuItem("bf")->trigger();
        shell->screen(ScreenId::Tuner)->menuItem("scales")->trigger();
    }
    // May be called twice, as TearDown calls it again after a test that ended its own session; the
    // second call finds no shell and returns. Deletions the screens have put off are carried out
    // last, so nothing of one session reaches into the next.
    void end() {
        if (!shell)
            return;
        shell->end();
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QAction& leftHanded(ScreenId id) {
        QAction* item = shell->screen(id)->menuItem(preferences::LeftHandedItem);
        EXPECT_NE(item, nullptr) << nameOf(id);
        return *item;
    }
    void expectEveryItem(bool checked) {
        for (const ViewMenuOf& s : FeatureScreens)
            EXPECT_EQ(leftHanded(s.screen).isChecked(), checked) << nameOf(s.screen);
    }
    // Every file below the configuration folder, with its size and time of change; but the
    // sound library's own folder, where it keeps its cookie once it has met a sound server.
    QStringList files() const {
        // Each entry is one text of name, size and time in milliseconds, so comparing two lists
        // also shows a file that was rewritten with the same content.
        QStringList found;
        QDirIterator it(configuration.path(), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo file(it.next());
            const QString name = QDir(configuration.path()).relativeFilePath(file.filePath());
            if (name.startsWith(QStringLiteral("pulse/")))
                continue;
            found << QStringLiteral("%1 %2 %3")
                         .arg(name)
                         .arg(file.size())
                         .arg(file.lastModified().toMSecsSinceEpoch());
        }
        return found;
    }
    // Compares where the first string's box stands with the left-handed place worked out from the
    // layout's own left and width, so no position is repeated here.
    bool facesLeft() const {
        const auto& box = shell->screen(ScreenId::ChordChart)->control<toolkit::CheckBox>("Check1");
        return box.left() == placedLeft(screens::chord_chart::OpenStringBoxes[0].left,
                                        screens::chord_chart::OpenStringBoxes[0].width,
                                        Handedness::Left);
    }
};

QImage strip(int string) {
    return QImage(QStringLiteral(":/art/strings/string%1.bmp").arg(string));
}

TEST_F(LeftHandedShell, TheItemEndsEachViewMenuAfterASeparatorAndIsOneChoiceForEveryScreen) {
    startAndOpenEveryScreen();
    for (const ViewMenuOf& s : FeatureScreens) {
        SCOPED_TRACE(nameOf(s.screen));
        const auto* menu =
            shell->screen(s.screen)->findChild<QMenu*>(QString::fromUtf8(s.menu.data()));
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> items = menu->actions();
        // Three entries are the separator, the Left-handed item and at least one item before them,
        // so the separator does divide something.
        ASSERT_GE(items.size(), 3);
        EXPECT_EQ(items.back(), &leftHanded(s.screen));
        EXPECT_TRUE(items[items.size() - 2]->isSeparator());
        EXPECT_EQ(items.back()->text(), QStringLiteral("&Left-handed"));
        EXPECT_TRUE(items.back()->isCheckable());
        EXPECT_TRUE(items.back()->shortcut().isEmpty());
    }
    expectEveryItem(false);

    // Each turn triggers the item on a different screen, starting from unchecked. After the scale
    // viewer switches the choice on, the chord chart's trigger must switch it off; an item with a
    // state of its own would go on instead.
    for (const auto& [on, checked] : {
             std::pair{ScreenId::ScaleViewer, true },
             std::pair{ScreenId::ChordChart,  false},
             std::pair{ScreenId::Tuner,       true }
    }) {
        SCOPED_TRACE(nameOf(on));
        leftHanded(on).trigger();
        expectEveryItem(checked);
        EXPECT_EQ(facesLeft(), checked) << "the chord chart turned at once";
        const QImage shown =
            shell->screen(ScreenId::Tuner)->control<toolkit::Image>("Image1").picture();
        // The left-handed strip is the same picture flipped left to right and not upside down.
        EXPECT_EQ(shown, checked ? strip(1).mirrored(true, false) : strip(1))
            << "the tuner's strings turned at once";
    }
}

TEST_F(LeftHandedShell, TheChoiceSurvivesARestartAndOnlyItsSettingsFileIsWrittenOnlyOnAChange) {
    startAndOpenEveryScreen();
    end();
    EXPECT_EQ(files(), QStringList()) << "a session without a change writes nothing";

    startAndOpenEveryScreen();
    leftHanded(ScreenId::ChordChart).trigger();
    end();
    const QStringList written = files();
    ASSERT_EQ(written.size(), 1) << written.join(QStringLiteral("; ")).toStdString();
    // The space that ends the prefix closes the file's name, so a longer name such as one with a
    // suffix would not pass.
    EXPECT_TRUE(written[0].startsWith(QStringLiteral("plektaro/plektaro.conf ")))
        << written[0].toStdString();
    EXPECT_EQ(preferences::settingsFile(),
              configuration.filePath(QStringLiteral("plektaro/plektaro.conf")));

    // A third session on the same folder: it must take the choice from the file and leave the
    // file's size and time as they were.
    startAndOpenEveryScreen();
    expectEveryItem(true);
    EXPECT_TRUE(facesLeft()) << "left-handed from the start";
    end();
    EXPECT_EQ(files(), written) << "read, not written again";
    {
        // The inner block destroys this object before the files are listed, so a write put off
        // until its destruction would be seen as well.
        preferences::Preferences again(preferences::settingsFile());
        again.setHandedness(Handedness::Left);
    }
    EXPECT_EQ(files(), written) << "setting what is already the choice is no change";
}

// A settings file that cannot be kept or read never stops the choice: it holds for the run, and
// standard error says why it is not kept.
TEST(Preferences, ASettingsFileThatCannotBeWrittenOrReadLeavesTheChoiceWorking) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A file where the settings' folder should be: nothing can be written below it.
    QFile blocker(folder.filePath(QStringLiteral("plektaro")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    preferences::Preferences unkept(folder.filePath(QStringLiteral("plektaro/plektaro.conf")));
    int changes = 0;
    QObject::connect(&unkept, &preferences::Preferences::handednessChanged,
                     [&changes] { ++changes; });
    // Capturing starts before the change, because the message is expected while the choice is
    // being set.
    test::StderrCapture errors;
    unkept.setHandedness(Handedness::Left);
    const std::string said = errors.finish();
    EXPECT_EQ(unkept.handedness(), Handedness::Left);
    // The change is announced once even though it could not be stored, so whatever listens still
    // turns.
    EXPECT_EQ(changes, 1);
    EXPECT_NE(said.find("plektaro: the Left-handed choice is not kept in "), std::string::npos)
        << said;

    // A file that is no settings file at all gives the default, right-handed.
    const QString garbage = folder.filePath(QStringLiteral("garbage.conf"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    constexpr char Bytes[] = "\xff\xfe[View\nleftHanded=banana\n\0\0";
    // The length leaves out only the terminator the compiler adds; the two zero bytes written in
    // the literal belong to the file.
    file.write(Bytes, sizeof Bytes - 1);
    file.close();
    const preferences::Preferences read(garbage);
    EXPECT_EQ(read.handedness(), Handedness::Right);
}

} // namespace
} // namespace plektaro::app
