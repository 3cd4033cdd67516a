/*
 * Drives the tuner window with players that record their calls, and checks its pictures, its menu
 * and which sound each string gives. A typical test picks a tuning through the menu, clicks a
 * picture or presses a key, then compares the log with the sequence built by resetAllThenPlay().
 * The log starts with the making of the players, so tests clear it, or note its length, before the
 * step they check. Many expected values come from the tuner's own tables; literal file names,
 * places and notes in some tests would show an error in those tables.
 */
#include <plektaro/tests/support/tool_tips.h>
#include <plektaro/tests/ui/tuner/recording_player.h>
#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/toolkit/windows.h>
#include <plektaro/ui/tuner/tuner.h>
#include <plektaro/ui/tuner/tuner_layout.h>

#include <QAction>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace plektaro::screens {

using namespace toolkit;
using namespace tuner;
namespace {

using test::Recorder;

// In menu order: the menu test matches these to the menu's entries by position.
constexpr std::array<std::string_view, 3> TuningItems{"std", "dd", "dadgad"};

const TuningPanel& panelOf(std::string_view frame) {
    for (const TuningPanel& p : TuningPanels)
        if (p.frame == frame)
            return p;
    throw std::out_of_range(std::string(frame));
}

// Returns the table's own element and not a copy, so callers may tell panels apart by address.
const TuningPanel& panelChosenBy(std::string_view item) {
    for (const TuningPanel& p : TuningPanels)
        if (p.menuItem == item)
            return p;
    throw std::out_of_range(std::string(item));
}

std::string entry(std::string_view what, StringSound sound) {
    return std::string(what) + " " + std::string(rowOf(sound).file);
}

// What a click on a string must tell the players: reset all nine in order, then play `sound`.
std::vector<std::string> resetAllThenPlay(StringSound sound) {
    std::vector<std::string> expected;
    for (const StringSoundRow& row : StringSounds)
        expected.push_back(entry("reset", row.sound));
    expected.push_back(entry("play", sound));
    return expected;
}

struct TunerFixture : ::testing::Test {
    // Declared before the tuner, which takes its factory: the recorder is then constructed first
    // and outlives the tuner.
    Recorder players;
    std::shared_ptr<preferences::Preferences> choices =
        std::make_shared<preferences::Preferences>();
    Tuner tuner{players.factory(), choices};

    void SetUp() override { tuner.show(); }

    Frame& frame(std::string_view name) { return tuner.control<Frame>(name); }
    Image& image(std::string_view name) { return tuner.control<Image>(name); }

    void choose(std::string_view item) {
        QAction* action = tuner.menuItem(item);
        // An ASSERT in a helper leaves only the helper; the failure is recorded and the calling
        // test goes on.
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }

    // A real click on the window, where the picture is on screen; the click goes to whatever
    // lies in front there.
    void click(const StringPicture& picture) {
        // The picture's place is in twips within its frame, so it is turned into pixels first and
        // then moved into the window's coordinates.
        const QPoint inFrame = toPixels(image(picture.image).place()).center();
        const QPoint inWindow = frame(picture.frame).mapTo(&tuner, inFrame);
        // Sent to the window and not to the picture's widget, so Qt itself finds the receiver by
        // position, with overlapping panels taken into account.
        QTest::mouseClick(tuner.windowHandle(), Qt::LeftButton, {}, inWindow);
    }

    // Asks isHidden(), the panel's own state, so a panel covered by another still counts as shown.
    // The names come in the table's order, which says nothing about stacking.
    std::vector<std::string> visibleFrames() {
        std::vector<std::string> shown;
        for (const TuningPanel& p : TuningPanels)
            if (!frame(p.frame).isHidden())
                shown.emplace_back(p.frame);
        return shown;
    }

    std::vector<std::string> checkedItems() {
        std::vector<std::string> checked;
        for (std::string_view item : TuningItems)
            if (tuner.menuItem(item)->isChecked())
                checked.emplace_back(item);
        return checked;
    }

    // The panel a click in the middle of the panels' rectangle reaches.
    QString frameInFront() {
        // The three panels share one place, so Frame1's rectangle serves for them all and stays
        // valid while Frame1 is hidden.
        const QRect panels = frame("Frame1").geometry();
        // childAt() skips hidden widgets and may return a picture inside a panel, so the loop
        // climbs to the nearest enclosing Frame. The result is an empty name if there is none.
        QWidget* hit = tuner.client().childAt(panels.center());
        while (hit && !qobject_cast<Frame*>(hit))
            hit = hit->parentWidget();
        return hit ? hit->objectName() : QString();
    }
};

TEST_F(TunerFixture, MakesTheNinePlayersInOrderWithTheirFilesAndPlaysNothing) {
    std::vector<std::string> expected;
    for (const StringSoundRow& row : StringSounds) {
        expected.push_back(entry("make", row.sound));
        EXPECT_EQ(tuner.player(row.sound).fileName().toStdString(), row.file);
    }
    EXPECT_EQ(players.log, expected);
    EXPECT_EQ(tuner.player(StringSound::A).fileName(), "A.wav");
}

TEST_F(TunerFixture, StartsWithAllPanelsShownAndStandardInFront) {
    EXPECT_EQ(visibleFrames(), (std::vector<std::string>{"Frame1", "frame3", "Frame2"}));
    EXPECT_EQ(checkedItems(), std::vector<std::string>{"std"});
    for (const TuningPanel& p : TuningPanels) {
        SCOPED_TRACE(p.frame);
        EXPECT_EQ(frame(p.frame).place(), (TwipsRect{2400, 120, 4455, 2895}));
    }
    // Front to back: Frame1, frame3, Frame2.
    EXPECT_EQ(frameInFront(), "Frame1");
    // Hidden directly rather than through the menu, which would also change the other panels, so
    // each step uncovers just the next one behind.
    frame("Frame1").hide();
    EXPECT_EQ(frameInFront(), "frame3");
    frame("frame3").hide();
    EXPECT_EQ(frameInFront(), "Frame2");
}

TEST_F(TunerFixture, PanelsAreBlackWithTheirTuningsCaptionInWhite) {
    for (const TuningPanel& p : TuningPanels) {
        SCOPED_TRACE(p.frame);
        Frame& f = frame(p.frame);
        EXPECT_EQ(f.caption().toStdString(), rowOf(p.tuning).panelCaption);
        EXPECT_EQ(f.backColour(), Black);
        const QImage shot = f.grab().toImage();
        int white = 0;
        // Looks only at the top left corner, 80 by 14 pixels, where the caption stands. Smoothed
        // edges are not pure white, so the count asks for more than 20 pixels and no exact shape.
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 80; ++x)
                white += shot.pixelColor(x, y) == Qt::white;
        EXPECT_GT(white, 20) << "the caption is drawn in white";
        EXPECT_EQ(shot.pixelColor(shot.width() - 10, shot.height() - 6), Qt::black)
            << "the background below the strings";
    }
}

TEST_F(TunerFixture, EachStringShowsItsStripUnscaledAtItsRestPlace) {
    for (const StringPicture& s : StringPictures) {
        SCOPED_TRACE(s.image);
        const Image& img = image(s.image);
        EXPECT_EQ(img.owner().objectName().toStdString(), s.frame);
        EXPECT_EQ(img.left(), 360);
        EXPECT_EQ(img.top(), stripOf(s.string).restTop);
        ASSERT_FALSE(img.picture().isNull());
        // The picture's pixel size converted to twips equals the place it is given, so nothing is
        // stretched.
        EXPECT_EQ(img.picture().width() * TwipsPerPixel, img.place().width);
        EXPECT_EQ(img.picture().height() * TwipsPerPixel, img.place().height);
        // The same string has the same picture in every panel.
        const Image& inFirst = image(StringPictures[std::size_t(s.string - FirstString)].image);
        // The first six pictures are the first panel's strings in order, so string 3 of any panel
        // compares with entry 2.
        EXPECT_EQ(img.picture(), inFirst.picture());
    }
    // Literal numbers for three pictures, so that a wrong value in the strip table cannot confirm
    // itself.
    EXPECT_EQ(image("Image1").place(), (TwipsRect{360, 360, 3825, 375}));
    EXPECT_EQ(image("Image13").place(), (TwipsRect{360, 2445, 3840, 270}));
    EXPECT_EQ(image("Image9").place(), (TwipsRect{360, 735, 3840, 510}));
}

// Left-handed each string shows its strip's mirror image in its own place, and a click or its
// key still plays that string.
TEST_F(TunerFixture, LeftHandedEachStringShowsItsStripMirroredAndKeepsItsClickAndKey) {
    std::vector<QImage> rightHanded;
    for (const StringPicture& s : StringPictures)
        rightHanded.push_back(image(s.image).picture());
    // Nothing is rebuilt: the tuner has to follow the change in the shared preferences by itself.
    choices->setHandedness(Handedness::Left);
    tuner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tuner));
    for (std::size_t i = 0; i < StringPictures.size(); ++i) {
        const StringPicture& s = StringPictures[i];
        SCOPED_TRACE(s.image);
        EXPECT_EQ(image(s.image).picture(), rightHanded[i].mirrored(true, false));
        EXPECT_EQ(image(s.image).top(), stripOf(s.string).restTop);
        // Pictures are checked in every panel, but no tuning has been chosen, so only the first
        // panel lies in front and can be clicked.
        if (s.frame != TuningPanels[0].frame)
            continue;
        players.log.clear();
        click(s);
        // Qt's digit keys have consecutive codes, so string 3 gives Key_0 + 3, which is Key_3.
        QTest::keyClick(tuner.windowHandle(), Qt::Key(Qt::Key_0 + s.string));
        const std::vector<std::string> once =
            resetAllThenPlay(soundFor(TuningId::Standard, s.string));
        // The click and the key each run a full sequence of nine resets and one play, so the log
        // holds twenty entries.
        std::vector<std::string> twice = once;
        twice.insert(twice.end(), once.begin(), once.end());
        EXPECT_EQ(players.log, twice);
    }
    choices->setHandedness(Handedness::Right);
    for (std::size_t i = 0; i < StringPictures.size(); ++i)
        EXPECT_EQ(image(StringPictures[i].image).picture(), rightHanded[i]);
}

TEST_F(TunerFixture, TheDividerIsAnInvertedLineUnderThePanels) {
    const Line& line = tuner.control<Line>("Line1");
    EXPECT_EQ(line.ends(), (LineEnds{840, 3240, 8640, 3240}));
    EXPECT_TRUE(line.invert());
    EXPECT_EQ(line.widthPixels(), 1);
    const QImage shot = tuner.client().grab().toImage();
    EXPECT_EQ(shot.pixelColor(toPixels(Point{4000, 3240})), Qt::white) << "inverse of black";
}

TEST_F(TunerFixture, TheTuningsMenuComesAfterFileAndView) {
    const QList<QAction*> menus = tuner.menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(menus[1]->text(), "&View");
    EXPECT_EQ(menus[2]->text(), "&Tunings");
    EXPECT_EQ(menus[2]->objectName(), "mnutunings");
    const QList<QAction*> items = menus[2]->menu()->actions();
    ASSERT_EQ(items.size(), 7); // the tunings, then the listening items below a separator
    for (std::size_t i = 0; i < TuningItems.size(); ++i) {
        SCOPED_TRACE(TuningItems[i]);
        const QAction* item = items[qsizetype(i)];
        EXPECT_EQ(item->objectName().toStdString(), TuningItems[i]);
        EXPECT_EQ(item->text().toStdString(),
                  rowOf(panelChosenBy(TuningItems[i]).tuning).menuCaption);
        EXPECT_TRUE(item->isCheckable());
        EXPECT_TRUE(item->shortcut().isEmpty());
    }
    EXPECT_EQ(items[2]->text(), "DAD&GAD");

    EXPECT_TRUE(items[3]->isSeparator());
    struct Added {
        const char* name;
        const char* text;
        bool checkable;
        bool submenu;
    };
    const Added added[] = {
        {"listen", "&Listen",       true,  false},
        {"tick",   "In-tune &Tick", true,  false},
        {"input",  "&Input",        false, true },
    };
    for (std::size_t i = 0; i < std::size(added); ++i) {
        SCOPED_TRACE(added[i].name);
        // Skips the three tunings and the separator: i = 0 is entry 4, the listening item, and i =
        // 2 is entry 6, the input submenu.
        const QAction* item = items[qsizetype(4 + i)];
        EXPECT_EQ(item->objectName(), added[i].name);
        EXPECT_EQ(item->text(), added[i].text);
        EXPECT_EQ(item->isCheckable(), added[i].checkable);
        EXPECT_FALSE(item->isChecked()) << "a fresh tuner does not listen";
        EXPECT_EQ(item->menu() != nullptr, added[i].submenu);
        EXPECT_TRUE(item->shortcut().isEmpty());
    }
}

// Every item from every state: the fresh screen and after each of the three items.
TEST(TuningMenu, EveryChoiceShowsOnlyItsPanelAndChecksOnlyItsItem) {
    const std::vector<std::optional<std::string_view>> before{std::nullopt, "std", "dd", "dadgad"};
    for (const auto& first : before) {
        for (std::string_view item : TuningItems) {
            SCOPED_TRACE(std::string(first.value_or("fresh")) + " then " + std::string(item));
            // A new recorder and tuner for each of the twelve pairs, so no earlier choice leaks
            // in. The window stays unshown, which isHidden() allows because it reports a panel's
            // own state.
            Recorder players;
            Tuner tuner{players.factory(), std::make_shared<preferences::Preferences>()};
            if (first)
                tuner.menuItem(*first)->trigger();
            // Taken after the first choice, so the making of the players does not count.
            const std::size_t calls = players.log.size();

            tuner.menuItem(item)->trigger();

            const TuningPanel& chosen = panelChosenBy(item);
            for (const TuningPanel& p : TuningPanels) {
                SCOPED_TRACE(p.frame);
                // Both references point into TuningPanels, so equal addresses mean the same panel,
                // and the check is true for the chosen one and false for the others.
                EXPECT_EQ(!tuner.control<Frame>(p.frame).isHidden(), &p == &chosen);
                EXPECT_EQ(tuner.menuItem(p.menuItem)->isChecked(), &p == &chosen);
            }
            EXPECT_EQ(players.log.size(), calls) << "a tuning change touches no player";
        }
    }
}

TEST_F(TunerFixture, ChoosingTheCheckedItemChangesNothingVisible) {
    for (std::string_view item : TuningItems) {
        SCOPED_TRACE(item);
        choose(item);
        const QImage before = tuner.grab().toImage();
        const auto frames = visibleFrames();
        // Triggering a checkable action by itself toggles it, so a second choice could clear the
        // check mark; the item has to stay checked.
        choose(item);
        EXPECT_EQ(visibleFrames(), frames);
        EXPECT_EQ(checkedItems(), std::vector<std::string>{std::string(item)});
        EXPECT_EQ(tuner.grab().toImage(), before);
    }
}

TEST_F(TunerFixture, ATuningChangeLetsAPlayingSoundPlayOn) {
    choose("dd");
    click(StringPictures[6]); // Image8, low D
    // Without a sound playing at this point the checks below would prove nothing.
    ASSERT_TRUE(players.sounding("dropd.wav"));
    const std::size_t calls = players.log.size();
    choose("dadgad");
    choose("std");
    EXPECT_EQ(players.log.size(), calls);
    EXPECT_TRUE(players.sounding("dropd.wav"));
}

// Each of the 18 pictures, clicked on its own panel: all nine players reset in order, then the
// sound of that string in that panel's tuning plays while the picture is pressed, and the
// picture ends at its rest Top.
TEST_F(TunerFixture, EveryStringResetsAllNineThenPlaysItsSoundWhilePressed) {
    for (const StringPicture& s : StringPictures) {
        SCOPED_TRACE(s.image);
        const TuningPanel& panel = panelOf(s.frame);
        // Brings the panel to the front; otherwise the click would land on whichever panel covers
        // it.
        choose(panel.menuItem);
        players.log.clear();
        // Stays empty if play is not called, and an empty optional equals no position, so the
        // comparison below then fails too.
        std::optional<Twips> topWhilePlaying;
        // Reads the position at the moment of play, when the picture is still moved. It refers to
        // this pass's variables, so it is set anew for each string.
        players.onPlay = [&] { topWhilePlaying = image(s.image).top(); };

        click(s);

        EXPECT_EQ(players.log, resetAllThenPlay(soundFor(panel.tuning, s.string)));
        EXPECT_EQ(topWhilePlaying, stripOf(s.string).restTop + 40);
        EXPECT_EQ(image(s.image).top(), stripOf(s.string).restTop);
    }
}

TEST_F(TunerFixture, KnownStringsPlayTheirFiles) {
    struct Known {
        std::string_view image;
        std::string_view item;
        std::string_view file;
    };
    // clang-format off
    constexpr std::array<Known, 8> Cases{{
        {"Image1",  "std",    "ook.wav"},
        {"Image6",  "std",    "hie.wav"},
        {"Image8",  "dd",     "dropd.wav"},
        {"Image9",  "dd",     "A.wav"},
        {"Image7",  "dd",     "hie.wav"},
        {"Image14", "dadgad", "dropd.wav"},
        {"Image18", "dadgad", "dadgada.wav"},
        {"Image13", "dadgad", "dadgadd.wav"},
    }};
    // clang-format on
    for (const Known& k : Cases) {
        SCOPED_TRACE(k.image);
        choose(k.item);
        players.log.clear();
        // Emits the signal directly, so neither the position nor the stacking of the picture
        // matters here, only the sound it leads to.
        emit image(k.image).clicked();
        ASSERT_FALSE(players.log.empty());
        EXPECT_EQ(players.log.back(), "play " + std::string(k.file));
    }
}

TEST_F(TunerFixture, AClickWhileAnotherStringSoundsRunsTheWholeSequence) {
    click(StringPictures[0]); // Image1
    ASSERT_TRUE(players.sounding("ook.wav"));
    players.log.clear();
    click(StringPictures[1]); // Image2, while ook.wav sounds
    EXPECT_EQ(players.log, resetAllThenPlay(StringSound::A));
    EXPECT_FALSE(players.sounding("ook.wav"));

    players.log.clear();
    click(StringPictures[1]); // the same string again
    // A string that already sounds is not skipped: it is reset and played afresh.
    EXPECT_EQ(players.log, resetAllThenPlay(StringSound::A));
    EXPECT_TRUE(players.sounding("A.wav"));
}

// Keys 1 to 6, pressed on the window, run a click's whole sequence on that string of the panel
// in front, in every tuning.
TEST_F(TunerFixture, KeysOneToSixPlayTheStringsOfThePanelInFront) {
    tuner.activateWindow(); // keys go to the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tuner));
    // The empty entry has to come first, as the state before any choice cannot be reached again
    // through the menu.
    const std::array<std::string_view, 4> items{"", "std", "dd", "dadgad"}; // "": as made
    for (std::string_view item : items) {
        if (!item.empty())
            choose(item);
        const TuningPanel& front = item.empty() ? TuningPanels[0] : panelChosenBy(item);
        for (const StringPicture& s : StringPictures) {
            if (s.frame != front.frame)
                continue;
            SCOPED_TRACE(std::string(item) + " " + std::string(s.image));
            players.log.clear();
            std::optional<Twips> topWhilePlaying;
            players.onPlay = [&] { topWhilePlaying = image(s.image).top(); };
            QTest::keyClick(tuner.windowHandle(), Qt::Key(Qt::Key_0 + s.string));
            EXPECT_EQ(players.log, resetAllThenPlay(soundFor(front.tuning, s.string)));
            EXPECT_EQ(topWhilePlaying, stripOf(s.string).restTop + 40);
            EXPECT_EQ(image(s.image).top(), stripOf(s.string).restTop);
        }
    }
    players.log.clear();
    // 0 and 7 are the neighbours of the valid range 1 to 6.
    for (Qt::Key other : {Qt::Key_0, Qt::Key_7, Qt::Key_A})
        QTest::keyClick(tuner.windowHandle(), other);
    EXPECT_TRUE(players.log.empty()) << "other keys play nothing";
}

TEST_F(TunerFixture, AClickReachesOnlyThePanelInFront) {
    // All three panels are shown at first; Standard lies in front and takes the click.
    click(StringPictures[6]); // where Image8 is, which lies behind Image1
    // Image8 would have played dropd.wav, so this file shows that Image1 took the click.
    EXPECT_EQ(players.log.back(), "play ook.wav");
    choose("dadgad");
    click(StringPictures[17]); // where Image13 is, on the DADGAD panel
    EXPECT_EQ(players.log.back(), "play dadgadd.wav");
}

// Resting on a string of the panel in front, the pointer names the key that plays it and the
// note it sounds in that panel's tuning.
TEST_F(TunerFixture, EachStringsTipNamesItsKeyAndTheNoteOfItsTuning) {
    struct Case {
        std::string_view item;
        std::array<const char*, StringCount> notes; // string 1 first
    };
    // The dd notes differ from std in string 1 alone, and dadgad in strings 1, 5 and 6, so a tip
    // that ignored the tuning would fail on those.
    constexpr std::array cases{
        Case{"std",    {"E2", "A2", "D3", "G3", "B3", "E4"}},
        Case{"dd",     {"D2", "A2", "D3", "G3", "B3", "E4"}},
        Case{"dadgad", {"D2", "A2", "D3", "G3", "A3", "D4"}},
    };
    for (const Case& c : cases) {
        choose(c.item);
        const TuningPanel& front = panelChosenBy(c.item);
        for (const StringPicture& s : StringPictures) {
            if (s.frame != front.frame)
                continue;
            SCOPED_TRACE(std::string(c.item) + " " + std::string(s.image));
            const QPoint at =
                frame(s.frame).mapTo(&tuner, toPixels(image(s.image).place()).center());
            // arg() fills the lowest marker wherever it occurs, so the string number goes into
            // both %1 places and the note into %2: "String 1, E2: click or press 1 to hear it".
            EXPECT_EQ(test::toolTipAt(tuner, at),
                      QStringLiteral("String %1, %2: click or press %1 to hear it")
                          .arg(s.string)
                          .arg(QLatin1String(c.notes[std::size_t(s.string - FirstString)])));
        }
    }
}

} // namespace
} // namespace plektaro::screens
