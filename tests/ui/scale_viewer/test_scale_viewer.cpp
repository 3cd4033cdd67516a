/*
 * Drives the scale viewer through its two pickers, its button and its picture box, and checks what
 * it shows, says and plays. Pictures are written by relative name into a temporary working
 * directory; a click on the button turns the pair in the pickers into a file name and loads that
 * file, leaving either a picture or a notice in the box. Clicks or the space bar on the picture
 * end up in the phrase log. Tests therefore write files first, pick a pair, click, and only then
 * compare.
 */
#include <plektaro/audio/phrase.h>
#include <plektaro/core/scale_catalogue.h>
#include <plektaro/tests/support/recording_phrase_player.h>
#include <plektaro/tests/ui/scale_viewer/scale_viewer_test_files.h>
#include <plektaro/ui/scale_viewer/scale_viewer.h>
#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/toolkit/layout.h>
#include <plektaro/ui/toolkit/windows.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace plektaro::screens {

using namespace toolkit;
namespace {

using namespace testfiles;

// A fresh scale viewer whose working directory is an empty folder of its own.
class ScaleViewerFixture : public ::testing::Test {
protected:
    // The viewer member is already built when this runs, so only names it opens later resolve
    // inside the folder. The current directory belongs to the whole process, which is why
    // TearDown() has to put the old one back.
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(QDir::setCurrent(folder_.path()));
    }
    // Runs before the members are destroyed, so the temporary folder is no longer the current
    // directory when it is removed.
    void TearDown() override { QDir::setCurrent(previous_); }

    ComboBox& scale() { return viewer.control<ComboBox>("Combo1"); }
    ComboBox& tonic() { return viewer.control<ComboBox>("Combo2"); }
    PictureBox& box() { return viewer.control<PictureBox>("Minorx"); }
    void click() { viewer.control<CommandButton>("Command1").click(); }

    // As the user does it: a choice from the list, or text typed over the field.
    static void choose(ComboBox& combo, const QString& item) {
        // An item the list lacks gives -1 and stops this helper, but a fatal assertion here does
        // not end the calling test.
        const int index = combo.findText(item, Qt::MatchExactly);
        ASSERT_GE(index, 0) << qPrintable(item);
        combo.setCurrentIndex(index);
        // Changing the index from code does not send activated(), which Qt keeps for choices by
        // the user, so it is sent by hand.
        emit combo.activated(index);
    }
    static void type(ComboBox& combo, const QString& text) {
        // With the old text selected, the first key replaces it instead of adding to it. The final
        // check catches a completion that altered what was typed.
        combo.lineEdit()->selectAll();
        QTest::keyClicks(combo.lineEdit(), text);
        ASSERT_EQ(combo.text(), text);
    }
    void pick(const QString& scaleName, const QString& tonicName) {
        choose(scale(), scaleName);
        choose(tonic(), tonicName);
    }

    // Writes a picture file into the working directory and returns the picture.
    static QImage put(const QString& name, QColor colour, QSize size = {40, 20}) {
        const QImage image = quartered(size, colour);
        writeFile(name, encoded(image));
        return image;
    }
    // QImage equality also compares the pixel format, so the loaded picture is brought to one
    // fixed format before it is compared with what put() returned.
    QImage shown() { return box().picture().convertToFormat(QImage::Format_RGB32); }

    // A real click on the window, in the middle of the picture box.
    void clickPicture() {
        // Goes in at the window, so that Qt itself finds the widget under the point.
        // windowHandle() is null until the window has been created, so viewer.show() must come
        // first.
        QTest::mouseClick(viewer.windowHandle(), Qt::LeftButton, {},
                          box().mapTo(&viewer, box().rect().center()));
    }

    test::PhraseLog phrases;
    std::shared_ptr<preferences::Preferences> choices =
        std::make_shared<preferences::Preferences>();
    // Declared after the log and the preferences it is built from, so it is also destroyed before
    // them. The fixture keeps its own hold on the preferences, so a test can change the handedness
    // while the viewer is open.
    ScaleViewer viewer{phrases.factory(), choices};

private:
    QTemporaryDir folder_;
    QString previous_ = QDir::currentPath();
};

TEST_F(ScaleViewerFixture, StartsWithThePromptsTheCatalogueListsAndAnEmptyPicture) {
    EXPECT_EQ(scale().text(), QStringLiteral("Select Scale"));
    EXPECT_EQ(tonic().text(), QStringLiteral("Select Tonic"));
    ASSERT_EQ(std::size_t(scale().count()), Scales.size());
    for (std::size_t i = 0; i < Scales.size(); ++i)
        EXPECT_EQ(scale().itemText(int(i)), text::toQString(Scales[i].name));
    ASSERT_EQ(std::size_t(tonic().count()), Tonics.size());
    for (std::size_t i = 0; i < Tonics.size(); ++i)
        EXPECT_EQ(tonic().itemText(int(i)), text::toQString(Tonics[i]));
    EXPECT_TRUE(box().picture().isNull());
    EXPECT_TRUE(box().notice().isEmpty());
    EXPECT_EQ(box().backColour(), WindowBackgroundColour);
    // At 15 twips to the pixel, 473 pixels are 7095 twips, the width the left-handed notice also
    // has under the picture.
    EXPECT_EQ(box().size(), QSize(473, 169));
}

TEST_F(ScaleViewerFixture, TheButtonDoesNothingWhileEitherPickerShowsItsPrompt) {
    put("DorianE.bmp", Qt::red);
    click(); // right after the screen opens
    EXPECT_TRUE(box().picture().isNull());
    EXPECT_TRUE(box().notice().isEmpty()) << "no file was asked for";

    choose(scale(), "Dorian");
    click();
    EXPECT_TRUE(box().picture().isNull());
    EXPECT_TRUE(box().notice().isEmpty());

    scale().setText("Select Scale");
    choose(tonic(), "E");
    click();
    EXPECT_TRUE(box().picture().isNull());
    EXPECT_TRUE(box().notice().isEmpty());
}

TEST_F(ScaleViewerFixture, APickedPairShowsItsFileAndStaysUntilTheNextClick) {
    const QImage dorian = put("DorianE.bmp", Qt::red);
    put("LydianE.bmp", Qt::yellow);
    pick("Dorian", "E");
    click();
    EXPECT_EQ(shown(), dorian);

    choose(scale(), "Lydian");
    EXPECT_EQ(shown(), dorian) << "choosing alone loads nothing";
}

TEST_F(ScaleViewerFixture, ThePictureTellsAScreenReaderItsScaleOrWhyNoneShows) {
    const auto said = [this] {
        return QAccessible::queryAccessibleInterface(&box())->text(QAccessible::Description);
    };
    EXPECT_EQ(said(), "No scale on view");
    put("DorianE.bmp", Qt::red);
    pick("Dorian", "E");
    click();
    EXPECT_EQ(said(), "Dorian in E: E F\u266F G A B C\u266F D");
    pick("Ionian/Major", "C");
    click(); // no such file here
    EXPECT_EQ(said(), box().notice());
    EXPECT_TRUE(said().startsWith("Cannot show MajorC.bmp"));
    const auto labels =
        QAccessible::queryAccessibleInterface(&scale())->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->text(QAccessible::Name), "Scale:");
}

TEST_F(ScaleViewerFixture, TypedTextsWorkLikeChoicesFromTheList) {
    const QImage spanish = put("SB.bmp", Qt::magenta);
    type(scale(), "Spanish");
    type(tonic(), "B");
    click();
    EXPECT_EQ(shown(), spanish);
}

// Once a picture is shown, a pair that the catalogue does not know leaves it in place, and no
// file is tried: a file under the near-miss name would otherwise be shown or reported.
TEST_F(ScaleViewerFixture, APairOutsideTheCatalogueKeepsThePictureShown) {
    const QImage spanish = put("SB.bmp", Qt::magenta);
    // The three names differ only in case, so the test needs a file system that tells them apart;
    // the cyan pictures would give away a match that ignored case.
    put("sB.bmp", Qt::cyan);
    put("Sb.bmp", Qt::cyan);
    type(scale(), "Spanish");
    type(tonic(), "B");
    click();
    ASSERT_EQ(shown(), spanish);

    struct Case {
        const char* scale;
        const char* tonic;
    };
    // clang-format off
    constexpr std::array cases{
        Case{"spanish",      "B"           },
        Case{"SPANISH",      "B"           },
        Case{"Spanish",      "b"           },
        Case{"Spanish ",     "B"           },
        Case{"Spanish",      "Bb"          },
        Case{"B",            "Spanish"     },
        Case{"Select Scale", "B"           },
        Case{"Spanish",      "Select Tonic"},
        Case{"",             ""            },
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scale) + "|" + c.tonic);
        // Set directly rather than typed, so no completion can turn a near miss such as "spanish"
        // into the listed name.
        scale().setText(QString::fromLatin1(c.scale));
        tonic().setText(QString::fromLatin1(c.tonic));
        click();
        EXPECT_EQ(shown(), spanish);
        EXPECT_TRUE(box().notice().isEmpty());
    }
}

TEST_F(ScaleViewerFixture, EveryClickReadsTheFileAgain) {
    const QImage first = put("MinorCSharp.bmp", Qt::red);
    pick("Aeolian/Minor", "C#");
    click();
    ASSERT_EQ(shown(), first);
    click();
    EXPECT_EQ(shown(), first) << "the same file twice shows the same picture";

    // Differs in both colour and size, so a picture or a size kept from the earlier clicks would
    // fail the comparison.
    const QImage second = put("MinorCSharp.bmp", Qt::blue, {30, 30});
    click();
    EXPECT_EQ(shown(), second);

    QFile::remove("MinorCSharp.bmp");
    click();
    EXPECT_EQ(box().notice(), QStringLiteral("Cannot show MinorCSharp.bmp: file not found"));
}

TEST_F(ScaleViewerFixture, ThePictureIsDrawnUnscaledFromTheTopLeftAndClippedToTheBox) {
    viewer.show();
    const QColor background = box().grab().toImage().pixelColor(5, 5);

    put("PG.bmp", Qt::red, {40, 20});
    pick("Major Pentatonic", "G");
    click();
    QImage shot = box().grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::red));
    // At 40 x 20 the red quarter covers x 0 to 19 and y 0 to 9, and (39, 19) is the picture's last
    // pixel. Scaling would move these edges; (40, 5) and (5, 20) lie just past the picture.
    EXPECT_EQ(shot.pixelColor(19, 9), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(39, 19), QColor(0, 0, 128));
    EXPECT_EQ(shot.pixelColor(40, 5), background);
    EXPECT_EQ(shot.pixelColor(5, 20), background);

    // Larger than the box: the box keeps its size and shows the top-left part.
    put("PG.bmp", Qt::red, {1000, 400});
    click();
    EXPECT_EQ(box().size(), QSize(473, 169));
    shot = box().grab().toImage();
    // The red quarter is now 500 x 200 and covers the whole 473 x 169 box, so even the box's last
    // pixel is red. A picture shrunk to fit would show its other corner colour here.
    EXPECT_EQ(shot.pixelColor(472, 168), QColor(Qt::red));
}

TEST_F(ScaleViewerFixture, AltCPressesTheButton) {
    const QImage picture = put("AA.bmp", Qt::green);
    pick("Arpeggio Major", "A");
    viewer.show();
    viewer.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
    QSignalSpy clicks(&viewer.control<CommandButton>("Command1"), &QPushButton::clicked);
    QTest::keyClick(&viewer, Qt::Key_C, Qt::AltModifier);
    // The access key presses the button visibly, which clicks a moment later.
    ASSERT_TRUE(clicks.count() == 1 || clicks.wait(2000));
    EXPECT_EQ(shown(), picture);
}

TEST_F(ScaleViewerFixture, TheLineInvertsTheBlackBackgroundToWhite) {
    viewer.show();
    const QImage shot = viewer.client().grab().toImage();
    // Positions are in twips, 15 to the pixel: 3720 gives row 248, 3000 gives column 200, and the
    // line's start at 240 gives column 16, so column 14 must still be black.
    const int y = 3720 / 15;
    EXPECT_EQ(shot.pixelColor(3000 / 15, y), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(3000 / 15, y - 1), QColor(Qt::black)) << "one pixel wide";
    EXPECT_EQ(shot.pixelColor(3000 / 15, y + 1), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(240 / 15 - 2, y), QColor(Qt::black)) << "starts at 240 twips";
}

// ---- Left-handed ------------------------------------------------------------------------------

QString handNotice(const Form& viewer) {
    return viewer.control<Label>("handNotice").caption();
}

// Left-handed, the picture comes from the left-handed folder; a folder without one (a user's own
// pictures) shows the right-handed picture, with a line under it that says so and no error.
TEST_F(ScaleViewerFixture, LeftHandedShowsTheLeftHandedPictureOrTheRightHandedOneWithANotice) {
    viewer.show();
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("left-handed")));
    const QImage dorian = put("DorianE.bmp", Qt::red);
    const QImage dorianLeft = put("left-handed/DorianE.bmp", Qt::green);
    const QImage lydian = put("LydianE.bmp", Qt::yellow);
    pick("Dorian", "E");
    click();
    EXPECT_EQ(shown(), dorian);

    // No click on the button follows: the change of preference alone makes the viewer load the
    // picture again.
    choices->setHandedness(Handedness::Left);
    EXPECT_EQ(shown(), dorianLeft) << "the picture on view turns at once";
    EXPECT_EQ(handNotice(viewer), QString());

    // The left-handed folder holds no LydianE.bmp, so this pair takes the fallback: right-handed
    // picture, caption filled, box notice empty.
    choose(scale(), "Lydian");
    click();
    EXPECT_EQ(shown(), lydian);
    EXPECT_TRUE(box().notice().isEmpty());
    EXPECT_EQ(handNotice(viewer),
              QStringLiteral("No left-handed LydianE.bmp in this folder: the right-handed picture "
                             "is shown."));
    const Label& notice = viewer.control<Label>("handNotice");
    EXPECT_EQ(notice.place(), (TwipsRect{1080, 3015, 7095, 225})) << "under the picture";
    clickPicture();
    EXPECT_EQ(phrases.played.size(), 1u) << "the scale still plays";

    choices->setHandedness(Handedness::Right);
    EXPECT_EQ(shown(), lydian);
    EXPECT_EQ(handNotice(viewer), QString()) << "right-handed, nothing is missing";

    // A damaged left-handed picture is reported as any damaged picture is; the notice is only
    // for a missing one.
    writeFile("left-handed/DorianE.bmp", "not a picture\n");
    choices->setHandedness(Handedness::Left);
    choose(scale(), "Dorian");
    click();
    EXPECT_TRUE(box().picture().isNull());
    // Only the start is compared: it proves that the left-handed path was tried and that the good
    // right-handed DorianE.bmp did not stand in for the damaged file.
    EXPECT_TRUE(box().notice().startsWith(QStringLiteral("Cannot show left-handed/DorianE.bmp: ")))
        << box().notice().toStdString();
    EXPECT_EQ(handNotice(viewer), QString());
}

// ---- Hearing the scale -------------------------------------------------------------------------

using audio::Phrase;

// E3 up to E4 and back: E F# G A B C# D E, then down.
const Phrase DorianE{
    Phrase::Kind::Run, {52, 54, 55, 57, 59, 61, 62, 64, 62, 61, 59, 57, 55, 54, 52}
};
// A3 up to A4 and back: A B C# D# E F# G# A, then down.
const Phrase LydianA{
    Phrase::Kind::Run, {57, 59, 61, 63, 64, 66, 68, 69, 68, 66, 64, 63, 61, 59, 57}
};

// Adds a shown window, which real clicks and keys need, and view(), which loads a pair in one
// step. The base SetUp() goes first, so the working directory is set before anything is loaded.
struct HeardScale : ScaleViewerFixture {
    void SetUp() override {
        ScaleViewerFixture::SetUp();
        viewer.show();
    }
    void view(const QString& scaleName, const QString& tonicName) {
        pick(scaleName, tonicName);
        click();
    }
};

TEST_F(HeardScale, NothingPlaysBeforeAPictureIsShown) {
    put("DorianE.bmp", Qt::red);
    clickPicture();
    choose(scale(), "Dorian");
    click(); // the tonic still shows its prompt: no picture
    clickPicture();
    viewer.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
    box().setFocus(Qt::TabFocusReason);
    QTest::keyClick(viewer.windowHandle(), Qt::Key_Space);
    EXPECT_TRUE(box().picture().isNull());
    EXPECT_EQ(box().toolTip(), QString());
    EXPECT_EQ(phrases.played, std::vector<Phrase>{});
}

// What plays is the pair the picture was made for, not what the pickers say since.
TEST_F(HeardScale, AClickPlaysTheScaleOnViewUpAndDownWhateverThePickersSayNow) {
    put("DorianE.bmp", Qt::red);
    // Takes the name from the catalogue's own mapping; the result is dereferenced unchecked, so
    // the pair must be one the catalogue knows.
    put(QString::fromStdString(*pictureFileFor("Lydian", "A")), Qt::blue);
    view("Dorian", "E");
    clickPicture();
    EXPECT_EQ(phrases.played, std::vector{DorianE});

    choose(scale(), "Lydian");
    type(tonic(), "A");
    clickPicture();
    // The extra parentheses keep the comma inside the braces from being read as one between macro
    // arguments.
    EXPECT_EQ(phrases.played, (std::vector{DorianE, DorianE}));

    click();
    clickPicture();
    EXPECT_EQ(phrases.played.back(), LydianA);
}

// A picture that cannot be shown takes the scale with it; the next good one brings one back.
TEST_F(HeardScale, APictureThatFailsToLoadLeavesNothingToPlay) {
    put("DorianE.bmp", Qt::red);
    writeFile("MinorC.bmp", "just some words\n");
    struct Case {
        const char* scale;
        const char* tonic;
    };
    for (const Case& bad : {
             Case{"Aeolian/Minor", "C"},
             Case{"Lydian",        "A"}
    }) { // bad, missing
        SCOPED_TRACE(std::string(bad.scale) + " " + bad.tonic);
        // Each round starts from a scale that can play, so one left over from it would be heard
        // after the failure.
        view("Dorian", "E");
        view(bad.scale, bad.tonic);
        ASSERT_FALSE(box().notice().isEmpty());
        EXPECT_EQ(box().toolTip(), QString()) << "no tip promises a scale that will not play";
        phrases.played.clear();
        clickPicture();
        EXPECT_EQ(phrases.played, std::vector<Phrase>{});
    }
    view("Dorian", "E");
    EXPECT_TRUE(box().toolTip().contains("hear the scale"));
    clickPicture();
    EXPECT_EQ(phrases.played, std::vector{DorianE});
}

TEST_F(HeardScale, SpaceOnTheFocusedPicturePlaysOncePerPress) {
    put("DorianE.bmp", Qt::red);
    view("Dorian", "E");
    viewer.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
    box().setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(box().hasFocus());
    QTest::keyClick(viewer.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(phrases.played, std::vector{DorianE});

    // Holding the bar down: one press, then the keyboard's repeats.
    for (bool repeat : {false, true, true, true}) {
        // The events go straight to the box, because keyClick() sends no auto-repeats. Of the four
        // presses only the first is not a repeat, so the log grows from one phrase to two, not
        // five.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                        repeat);
        QApplication::sendEvent(&box(), &press);
    }
    EXPECT_EQ(phrases.played, (std::vector{DorianE, DorianE}));

    // The pickers keep the bar for their text.
    scale().lineEdit()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(viewer.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(phrases.played.size(), 2u);
}

// A file that cannot be shown: the box says which file and why, and the screen goes on working.
// Each maker puts one kind of bad file at `path`.
namespace make {
// A good 40 x 20 picture, whole or with its header edited.
QByteArray goodBytes() {
    return encoded(quartered({40, 20}, Qt::red));
}
// Changes only the two size fields of the header; the pixel data remains that of 40 x 20, so a
// larger claim describes more than the file holds.
QByteArray withSize(qint32 width, qint32 height) {
    QByteArray bytes = goodBytes();
    putInt32(bytes, WidthAt, width);
    putInt32(bytes, HeightAt, height);
    return bytes;
}
void nothing(const QString&) {}
void folder(const QString& path) {
    QDir().mkdir(path);
}
// Opening a pipe to read normally waits until something opens it to write, so a viewer that did so
// without checking its kind could hang the test. Mode 0600 lets the owner read it, so permission
// is not the obstacle.
void fifo(const QString& path) {
    ::mkfifo(QFile::encodeName(path).constData(), 0600);
}
void empty(const QString& path) {
    writeFile(path, {});
}
// Keeps the header but not all of the 800 pixels it announces.
void truncated(const QString& path) {
    writeFile(path, goodBytes().left(1000));
}
// The claimed 400 x 200 stays under 4096 a side, so the lack of data is what gets reported, not
// the size.
void claimsMore(const QString& path) {
    writeFile(path, withSize(400, 200));
}
void png(const QString& path) {
    writeFile(path, encoded(quartered({40, 20}, Qt::red), "PNG"));
}
void text(const QString& path) {
    writeFile(path, "just some words\n");
}
// The data is too short for this size as well, so the expected message shows that the dimensions
// are checked before the length.
void huge(const QString& path) {
    writeFile(path, withSize(100000, 100000));
}
// The bytes at the front are a good picture, so the length, 65 MiB against a limit of 64, is the
// sole reason to refuse it.
void overCap(const QString& path) {
    writeFile(path, goodBytes());
    QFile(path).resize(qint64(65) * 1024 * 1024); // sparse: costs no disk space
}
// Removes every permission from an otherwise good picture. Root could still read it, hence
// needsNonRoot in its table row.
void unreadable(const QString& path) {
    writeFile(path, goodBytes());
    QFile::setPermissions(path, QFileDevice::Permissions());
}
} // namespace make

// One row of the table below. The name also ends the test's name, so it must be unique and hold
// only letters, digits or underscores; the reason is UTF-8 and must match the notice word for
// word.
struct BadFile {
    const char* name;
    void (*make)(const QString& path);
    const char* reason;
    bool needsNonRoot = false;
};
// GoogleTest finds this by argument lookup in the type's own namespace; without it a failure would
// print the raw bytes of the struct.
void PrintTo(const BadFile& file, std::ostream* out) {
    *out << file.name;
}

// clang-format off
constexpr BadFile BadFiles[] = {
    {"Missing",          make::nothing,    "file not found"                                              },
    {"Folder",           make::folder,     "it is a folder, not a file"                                  },
    {"Fifo",             make::fifo,       "it is not a regular file"                                    },
    {"Empty",            make::empty,      "the file is empty"                                           },
    {"Truncated",        make::truncated,  "the file is cut short"                                       },
    {"HeaderClaimsMore", make::claimsMore, "the file is cut short"                                       },
    {"PngRenamed",       make::png,        "it is not a BMP picture"                                     },
    {"TextFile",         make::text,       "it is not a BMP picture"                                     },
    {"HugeDimensions",   make::huge,       "the picture is 100000 × 100000 pixels, more than 4096 × 4096"},
    {"OverTheSizeCap",   make::overCap,    "the file is larger than 64 MiB"                              },
    {"Unreadable",       make::unreadable, "permission denied",                                      true},
};
// clang-format on

class BadPictureFile : public ScaleViewerFixture, public ::testing::WithParamInterface<BadFile> {};

// Shows a good picture, then a bad file, then a good one, which covers both that the old picture
// goes and that the notice goes.
TEST_P(BadPictureFile, SaysWhyInTheBoxAndTheNextGoodFileShows) {
    if (GetParam().needsNonRoot && ::geteuid() == 0)
        GTEST_SKIP() << "root reads any file whatever its permissions";
    const QImage before = put("SB.bmp", Qt::magenta);
    type(scale(), "Spanish");
    type(tonic(), "B");
    click();
    ASSERT_EQ(shown(), before);

    GetParam().make(QStringLiteral("DorianE.bmp"));
    pick("Dorian", "E");
    click();
    EXPECT_EQ(box().notice(),
              QStringLiteral("Cannot show DorianE.bmp: ") + QString::fromUtf8(GetParam().reason));
    EXPECT_TRUE(box().picture().isNull()) << "the notice replaces the old picture";

    const QImage after = put("MinorC.bmp", Qt::cyan);
    pick("Aeolian/Minor", "C");
    click();
    EXPECT_EQ(shown(), after);
    EXPECT_TRUE(box().notice().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Files, BadPictureFile, ::testing::ValuesIn(BadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace plektaro::screens
