/*
 * Tests the chord chart window in three states: as constructed, after its load handling, and as
 * opened and closed through the shell. What the window shows is read back from its controls into
 * one comparable value by shownOn, and the expected value comes from shownFor, startState or
 * numbers written out in the test. Choices reach the chart either as a raised signal or as real
 * key and mouse events. Sound is judged through a PhraseLog, whose factory the chart gets as its
 * player and whose list of played phrases the tests compare. The fixtures for a loaded chart run
 * the load handling before they show the window, and the popups, clicks and focus need it shown.
 */
#include <plektaro/app/shell.h>
#include <plektaro/audio/phrase.h>
#include <plektaro/core/chord_library.h>
#include <plektaro/core/fretboard.h>
#include <plektaro/tests/support/recording_phrase_player.h>
#include <plektaro/tests/support/tool_tips.h>
#include <plektaro/ui/chord_chart/chord_chart.h>
#include <plektaro/ui/chord_chart/chord_chart_layout.h>
#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/toolkit/layout.h>
#include <plektaro/ui/toolkit/windows.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Googletest finds PrintTo by argument-dependent lookup, so this one stands in QColor's own,
// global namespace. It prints #rrggbb without alpha: two colours that differ in alpha alone look
// the same in a failure message.
static void PrintTo(const QColor& c, std::ostream* os) {
    *os << c.name().toStdString();
}

namespace plektaro {

// Kept out of the anonymous namespace below, for googletest looks PrintTo up among the namespaces
// of the argument's type.
static void PrintTo(const Point& p, std::ostream* os) {
    *os << '(' << p.left << ", " << p.top << ')';
}

namespace screens::chord_chart {

using namespace toolkit;

namespace {

// Turns a string's number into an array index: string 1 gives 0, string 6 gives 5. The argument
// must lie in FirstString..LastString, as the cast would turn a negative difference into a huge
// index.
std::size_t slot(StringIndex s) {
    return static_cast<std::size_t>(s - FirstString);
}

// What the diagram and the tablature show, read back from the controls; string 1 at [0].
struct Shown {
    std::array<bool, StringCount> ticks{};
    std::array<Point, StringCount> markers{};
    // A null QString equals an empty one, so a default caption here matches a label that has no
    // text.
    std::array<QString, StringCount> captions{};
    friend bool operator==(const Shown&, const Shown&) = default;
};

// Gives a mismatch one line per string, numbered from 1 as on the chart, so the string that
// differs can be read off directly.
void PrintTo(const Shown& shown, std::ostream* os) {
    for (std::size_t i = 0; i < StringCount; ++i)
        *os << "\n  string " << i + 1 << ": " << (shown.ticks[i] ? "ticked" : "unticked")
            << ", marker (" << shown.markers[i].left << ", " << shown.markers[i].top
            << "), caption \"" << shown.captions[i].toStdString() << '"';
}

// Reads the controls themselves and not the chart's idea of its chord, so a tick set by hand shows
// up as well. The boxes and markers are taken by index, which relies on both tables being in
// string order; the caption is asked for by string number.
Shown shownOn(const Form& chart) {
    Shown shown;
    for (StringIndex s = FirstString; s <= LastString; ++s) {
        const std::size_t i = slot(s);
        shown.ticks[i] = chart.control<CheckBox>(OpenStringBoxes[i].name).isChecked();
        const Shape& marker = chart.control<Shape>(FingerMarkers[i].name);
        shown.markers[i] = {marker.left(), marker.top()};
        shown.captions[i] = chart.control<Label>(tablatureCaptionOf(s).name).caption();
    }
    return shown;
}

// The expected side of a comparison, made from the same view the library data yields. Such a
// comparison proves that the window applies a view in full; whether the view itself is right is
// pinned by the tests that spell out their numbers.
Shown shownFor(const ChordView& view) {
    Shown shown;
    for (std::size_t i = 0; i < StringCount; ++i) {
        shown.ticks[i] = view.openTicks[i];
        shown.markers[i] = view.markerPositions[i];
        shown.captions[i] = text::toQString(view.captions[i]);
    }
    return shown;
}

// Right after loading: nothing ticked, every marker moved left out of the frame at its declared
// Top, no caption.
Shown startState() {
    // Ticks and captions stay at their defaults. This holds only until the first choice, because a
    // chord also sets the top of a marker it hides: C Major puts string 1's at -2000.
    Shown shown;
    for (std::size_t i = 0; i < StringCount; ++i)
        shown.markers[i] = {HiddenMarkerLeft, FingerMarkers[i].declaredTop};
    return shown;
}

// An unknown chord fails the test here and then yields an empty Shown, so the caller's comparison
// still has a value to work with. ASSERT_NE cannot be used, since it returns without a value.
Shown shownForChord(ChordList list, std::string_view name) {
    const ChordEntry* entry = findChord(list, name);
    EXPECT_NE(entry, nullptr) << name;
    return entry ? shownFor(viewOf(*entry)) : Shown{};
}

// Label22 stands beside the text "Chord Being Viewed:" and reads "(None)" until the first choice.
QString nameBox(const Form& chart) {
    return chart.control<Label>("Label22").caption();
}

ComboBox& picker(const Form& chart, ChordList list) {
    return chart.control<ComboBox>(pickerOf(list).control);
}

// The choice event as the list raises it: the chosen item is in the text field first.
void choose(const Form& chart, ChordList list, std::string_view item) {
    // An item the list lacks ends this helper but not the calling test, which goes on to its own
    // checks and fails there too.
    ComboBox& combo = picker(chart, list);
    const int index =
        combo.findText(text::toQString(item), Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_GE(index, 0) << item;
    combo.setCurrentIndex(index);
    combo.setText(text::toQString(item));
    // Qt raises activated for a user's choice and not for setCurrentIndex, so it is emitted by
    // hand, after index and text are both in place.
    emit combo.activated(index);
}

// A choice event that finds some other text in the field, which the handler must survive.
void chooseWithText(const Form& chart, ChordList list, const QString& text) {
    // The index sent along is whatever the list had before and need not match the text. A handler
    // that went by the index would show up through the name box, which must repeat the text.
    ComboBox& combo = picker(chart, list);
    combo.setText(text);
    emit combo.activated(combo.currentIndex());
}

// Checks the direct parent alone: a control nested one level deeper in the named container fails.
template <class T> void expectInside(const T& control, std::string_view container) {
    EXPECT_EQ(control.parent()->objectName(), text::toQString(container))
        << control.objectName().toStdString();
}

// ---- Declared layout ----------------------------------------------------------------------------

struct DeclaredChart : ::testing::Test {
    // Declared before the chart and so destroyed after it: the log outlives whatever the chart
    // made with its factory. The other fixtures keep the same order.
    test::PhraseLog phrases;
    ChordChart chart{phrases.factory(),
                     std::make_shared<preferences::Preferences>()}; // created, not loaded
};

// The counterpart of the loading test further down. The tables hold separate declared and loaded
// values for horizontal positions alone; tops, vertical ends and sizes are compared with the same
// fields in both tests.
TEST_F(DeclaredChart, DiagramIsDeclaredShiftedRightWithItsMarkersAtTheirDesignPlaces) {
    for (const DiagramLine& l : DiagramLines) {
        SCOPED_TRACE(l.name);
        const Line& line = chart.control<Line>(l.name);
        EXPECT_EQ(line.ends(), (LineEnds{l.declaredX1, l.y1, l.declaredX2, l.y2}));
        EXPECT_EQ(line.widthPixels(), l.width);
        EXPECT_NE(line.colour(), LineColour) << "the load handling paints the lines";
        expectInside(line, "Frame1");
    }
    for (const OpenStringBox& b : OpenStringBoxes) {
        SCOPED_TRACE(b.name);
        const CheckBox& box = chart.control<CheckBox>(b.name);
        EXPECT_EQ(box.place(), (TwipsRect{b.declaredLeft, b.top, b.width, b.height}));
        EXPECT_EQ(box.text(), text::toQString(b.caption));
        EXPECT_FALSE(box.isChecked());
        expectInside(box, "Frame1");
    }
    for (const FingerMarker& m : FingerMarkers) {
        SCOPED_TRACE(m.name);
        const Shape& marker = chart.control<Shape>(m.name);
        EXPECT_EQ(marker.place(), (TwipsRect{m.declaredLeft, m.declaredTop, m.width, m.height}));
        EXPECT_EQ(marker.fillColour(), MarkerColour);
        expectInside(marker, "Frame1");
    }
}

TEST_F(DeclaredChart, WindowControlsStandAtTheirPlacesWithTheirTexts) {
    // Places are left, top, width, height in twips. Frame1 ends at 480 + 3855 = 4335, short of the
    // labels that start at 4365 and 4440, and both frames end level: 120 + 5895 = 2520 + 3495 =
    // 6015. The spaces inside and at the end of the texts are part of what is compared.
    struct Case {
        std::string_view name;
        TwipsRect place;
        std::string_view text;
    };
    // clang-format off
    constexpr std::array cases{
        Case{"Label25", {4365, 600,  2295, 375}, "Chords G - Power Chords"},
        Case{"Combo4",  {6240, 600,  2295, 315}, "Select Chord G - Power "},
        Case{"Label2",  {4440, 960,  2295, 255}, "          Chords C-F"},
        Case{"Combo3",  {6240, 960,  2295, 315}, "Select Chord C-F"},
        Case{"Label3",  {4440, 1320, 1815, 255}, "Chord Being Viewed:"},
        Case{"Label22", {6240, 1320, 2295, 255}, "(None)"},
        Case{"Frame1",  {480,  120,  3855, 5895}, "Chord Chart"},
        Case{"Frame3",  {4440, 2520, 4095, 3495}, "Chords in Tablature"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = text::toQString(c.text);
        // The name is tried as each type in turn, since findChild returns null for a control of
        // another type. A missing control, or one of a type not listed, thus ends in the last
        // branch instead of passing unnoticed.
        if (auto* label = chart.findChild<Label*>(text::toQString(c.name))) {
            EXPECT_EQ(label->place(), c.place);
            EXPECT_EQ(label->caption(), text);
        } else if (auto* combo = chart.findChild<ComboBox*>(text::toQString(c.name))) {
            EXPECT_EQ(combo->place(), c.place);
            EXPECT_EQ(combo->text(), text);
            // The prompt is no entry of the list, and a QComboBox that is not editable could not
            // hold it as its text.
            EXPECT_TRUE(combo->isEditable());
        } else if (auto* frame = chart.findChild<Frame*>(text::toQString(c.name))) {
            EXPECT_EQ(frame->place(), c.place);
            EXPECT_EQ(frame->caption(), text);
            EXPECT_EQ(frame->backColour(), Black);
        } else {
            ADD_FAILURE() << "no such control";
        }
    }
    for (std::string_view white : {"Label25", "Label2", "Label3"}) {
        EXPECT_EQ(chart.control<Label>(white).foreColour(), White) << white;
        EXPECT_FALSE(chart.control<Label>(white).opaque()) << white;
    }
    const Label& name = chart.control<Label>("Label22");
    EXPECT_TRUE(name.opaque());
    EXPECT_EQ(name.backColour(), White);

    const PictureBox& panel = chart.control<PictureBox>("Picture1");
    // A child's place counts from its parent's corner: 360 + 3135 = 3495 and 600 + 2415 = 3015
    // both stay within Frame3's 4095 by 3495.
    EXPECT_EQ(panel.place(), (TwipsRect{360, 600, 3135, 2415}));
    EXPECT_EQ(panel.backColour(), White);
    expectInside(panel, "Frame3");
}

TEST_F(DeclaredChart, EachPickerListsItsOwnChordsInLibraryOrderBehindItsPrompt) {
    for (const ChordPicker& p : ChordPickers) {
        SCOPED_TRACE(p.control);
        const ComboBox& combo = chart.control<ComboBox>(p.control);
        const auto names = chordNames(p.list);
        // Must stop the test on a mismatch, because the loop below uses the box's count to index
        // the library's names.
        ASSERT_EQ(combo.count(), static_cast<int>(names.size()));
        for (int i = 0; i < combo.count(); ++i)
            EXPECT_EQ(combo.itemText(i), text::toQString(names[static_cast<std::size_t>(i)]));
        // Qt makes the first item put into an empty box the current one, which would replace the
        // prompt with that item's name.
        EXPECT_EQ(combo.text(), text::toQString(p.prompt)) << "filling the list keeps the prompt";
    }
    // The loop above compares the box with the library, so it would pass if both changed together.
    // These two names fix one entry of each list independently.
    EXPECT_EQ(picker(chart, ChordList::GToPower).itemText(0), QStringLiteral("G Major"));
    EXPECT_EQ(picker(chart, ChordList::CToF).itemText(49), QStringLiteral("F#dim"));
}

// ---- After loading ------------------------------------------------------------------------------

struct LoadedChart : ::testing::Test {
    test::PhraseLog phrases;
    ChordChart chart{phrases.factory(), std::make_shared<preferences::Preferences>()};
    // Loading comes before showing, so the first picture already has the diagram in its final
    // place. The window must be visible for the popup lists to open and take events.
    void SetUp() override {
        chart.loadHandling();
        chart.show();
    }
};

TEST_F(LoadedChart, LoadingMovesTheDiagramIntoPlaceAndLeavesTheRestWhereItWas) {
    for (const DiagramLine& l : DiagramLines) {
        SCOPED_TRACE(l.name);
        const Line& line = chart.control<Line>(l.name);
        EXPECT_EQ(line.ends(), (LineEnds{l.x1, l.y1, l.x2, l.y2}));
        EXPECT_EQ(line.colour(), LineColour);
    }
    for (const StaffLine& l : StaffLines) {
        SCOPED_TRACE(l.name);
        const Line& line = chart.control<Line>(l.name);
        EXPECT_EQ(line.ends(), (LineEnds{l.x1, l.y1, l.x2, l.y2}));
        EXPECT_EQ(line.colour(), LineColour);
        EXPECT_EQ(line.widthPixels(), l.width);
        expectInside(line, "Picture1");
    }
    for (const OpenStringBox& b : OpenStringBoxes)
        EXPECT_EQ(chart.control<CheckBox>(b.name).place(),
                  (TwipsRect{b.left, b.top, b.width, b.height}))
            << b.name;
    // Loading changes only a marker's left: its top is still the declared one, unlike that of a
    // marker a chord has hidden.
    for (const FingerMarker& m : FingerMarkers)
        EXPECT_EQ(chart.control<Shape>(m.name).place(),
                  (TwipsRect{HiddenMarkerLeft, m.declaredTop, m.width, m.height}))
            << m.name;

    struct Group {
        std::span<const FretboardLabel> labels;
        std::string_view container;
    };
    // Spans let tables of different lengths share one loop. The lone hint label joins them as a
    // span of one element that points at the constant itself.
    const std::array<Group, 4> groups{
        {{FretNumbers, "Frame1"},
         {std::span(&HintLabel, 1), "Frame1"},
         {TablatureLetters, "Picture1"},
         {TablatureCaptions, "Picture1"}}
    };
    for (const Group& g : groups)
        for (const FretboardLabel& l : g.labels) {
            const QString name = text::toQString(l.name);
            SCOPED_TRACE(name.toStdString());
            const auto* label = chart.findChild<Label*>(name);
            // Ends the test on a missing label, since the next lines dereference the pointer.
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->place(), (TwipsRect{l.left, l.top, l.width, l.height}));
            EXPECT_EQ(label->caption(), text::toQString(l.caption));
            EXPECT_FALSE(label->opaque());
            expectInside(*label, g.container);
        }
    EXPECT_EQ(chart.control<Label>("Label9").foreColour(), White);
    EXPECT_EQ(chart.control<Label>("Label17").foreColour(), White);
}

TEST_F(LoadedChart, StartsWithNoChordOnView) {
    EXPECT_EQ(shownOn(chart), startState());
    EXPECT_EQ(nameBox(chart), QStringLiteral("(None)"));
    EXPECT_EQ(picker(chart, ChordList::GToPower).text(), QStringLiteral("Select Chord G - Power "));
    EXPECT_EQ(picker(chart, ChordList::CToF).text(), QStringLiteral("Select Chord C-F"));
}

// The expected values are written out by hand, so this also checks the library entry and its
// translation into positions, which shownForChord takes as given.
TEST_F(LoadedChart, FirstPickCMajorShowsItsKnownShape) {
    choose(chart, ChordList::CToF, "C Major");
    EXPECT_EQ(nameBox(chart), QStringLiteral("C Major"));
    Shown expected;
    // String 1 is the lowest. It is neither ticked nor fingered here, so its marker is hidden and
    // its caption is the dash. Strings 4 and 6 ring open: ticked, marker hidden, caption 0. On the
    // other three, fret 1 lies at top 1560 and each further fret 360 lower, so fret 3 is at 2280;
    // strings lie 480 apart, which puts string 5 at 1200 + 3 * 480 = 2640.
    expected.ticks = {false, false, false, true, false, true};
    // clang-format off
    expected.markers = {Point{-2960, -2000}, Point{1200, 2280}, Point{1680, 1920},
                        Point{-2960, -2000}, Point{2640, 1560}, Point{-2960, -2000}};
    // clang-format on
    expected.captions = {QStringLiteral("- "), QStringLiteral("3"), QStringLiteral("2"),
                         QStringLiteral("0"),  QStringLiteral("1"), QStringLiteral("0")};
    EXPECT_EQ(shownOn(chart), expected);
}

TEST_F(LoadedChart, ChoosingThroughThePopupListReplacesEveryTickOfThePreviousChord) {
    ComboBox& combo = picker(chart, ChordList::GToPower);
    const auto chooseInList = [&](const QString& item) {
        // Opened from code, the list accepts a click at once; takeEntryAsUser has to wait because
        // there a click opened it.
        combo.showPopup();
        QAbstractItemView* list = combo.view();
        const QRect rect = list->visualRect(combo.model()->index(combo.findText(item), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    };
    chooseInList(QStringLiteral("G Major"));
    ASSERT_EQ(nameBox(chart), QStringLiteral("G Major"));
    // The extra parentheses keep the preprocessor from splitting the braced list into macro
    // arguments at its commas.
    ASSERT_EQ(shownOn(chart).ticks, (std::array{false, false, true, true, true, false}));

    chooseInList(QStringLiteral("Gsus4"));
    EXPECT_EQ(nameBox(chart), QStringLiteral("Gsus4"));
    const Shown shown = shownOn(chart);
    // Gsus4 has no open string while G Major has three, so a handler that only sets ticks and
    // never clears them fails here.
    EXPECT_EQ(shown.ticks, (std::array<bool, StringCount>{})) << "no tick of G Major remains";
    // A hidden marker has a negative left, such as -2960, so zero or more means the chord fingers
    // that string.
    for (std::size_t i = 0; i < StringCount; ++i)
        EXPECT_GE(shown.markers[i].left, 0) << "marker " << i + 1 << " is on the board";
    EXPECT_EQ(shown, shownForChord(ChordList::GToPower, "Gsus4"));
}

// A user's choice, made only with key and mouse events: the list opened with Alt+Down in the
// field or a click on the arrow, an entry reached with the arrow keys and taken with Enter, or
// clicked. Judged by what the diagram and tablature show afterwards.
enum class Way { Keys, Mouse };

struct UserChoice {
    ChordList list;
    std::string_view item; // empty: the last entry of the list
    Way way;
};

// Googletest prints this beside a failing case; without it the parameter would be shown as raw
// bytes.
void PrintTo(const UserChoice& c, std::ostream* os) {
    *os << (c.way == Way::Keys ? "by keys: " : "by mouse: ")
        << (c.item.empty() ? std::string_view("the last entry") : c.item);
}

void openListAsUser(ComboBox& combo, Way way) {
    if (way == Way::Keys) {
        // The keys of an editable box go to its line edit, so that is where the focus and the key
        // press belong.
        combo.lineEdit()->setFocus();
        QTest::keyClick(combo.lineEdit(), Qt::Key_Down, Qt::AltModifier);
    } else {
        // The arrow takes the right end of the box, whatever the style's exact width.
        // (The toolkit's width() is in twips; rect() is the widget's own, in pixels.)
        const QRect box = combo.rect();
        // Four pixels in from the right edge: in a box 150 pixels wide right() is 149, and the
        // click falls at x = 145.
        QTest::mouseClick(&combo, Qt::LeftButton, {}, QPoint(box.right() - 4, box.center().y()));
    }
}

// Needs the list already open. Its assertions end only this helper, so the calling test still runs
// its own checks on the result.
void takeEntryAsUser(ComboBox& combo, int row, Way way) {
    QAbstractItemView* list = combo.view();
    if (way == Way::Keys) {
        // The arrow keys move the highlight as far as the entry, then Enter takes it.
        for (int presses = 0; list->currentIndex().row() != row && presses <= combo.count();
             ++presses)
            QTest::keyClick(list, Qt::Key_Down);
        ASSERT_EQ(list->currentIndex().row(), row) << "the arrow keys reach the entry";
        QTest::keyClick(list, Qt::Key_Return);
    } else {
        // A list opened by a click takes no click for a double-click interval (that would be
        // the opening click's own release); a user's next click comes later than that.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        // An entry among those the open list shows without scrolling.
        const QRect entry = list->visualRect(combo.model()->index(row, 0));
        // visualRect also gives a rectangle for an entry scrolled out of sight, and a click there
        // would miss the list.
        ASSERT_TRUE(list->viewport()->rect().contains(entry)) << "the entry is on view";
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
    }
}

// LoadedChart supplies the loaded window and googletest's Test base; the interface adds GetParam,
// so the other tests on LoadedChart stay without a parameter.
struct ChoosingAsAUser : LoadedChart, ::testing::WithParamInterface<UserChoice> {};

TEST_P(ChoosingAsAUser, TheChosenEntrysChordIsOnTheDiagramAndTheTablature) {
    const UserChoice& c = GetParam();
    ComboBox& combo = picker(chart, c.list);
    // The last entry is looked up in the box itself, so the case keeps meaning the end of the list
    // when chords are added.
    const QString item =
        c.item.empty() ? combo.itemText(combo.count() - 1) : text::toQString(c.item);
    const int row = combo.findText(item, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_GE(row, 0) << item.toStdString();

    openListAsUser(combo, c.way);
    ASSERT_TRUE(combo.view()->isVisible()) << "the list opens";
    takeEntryAsUser(combo, row, c.way);
    EXPECT_FALSE(combo.view()->isVisible()) << "the list closes";
    EXPECT_EQ(nameBox(chart), item);
    EXPECT_EQ(combo.text(), item);
    // Only events were sent up to here, so a right view shows that the box raises its choice by
    // itself, which the tests using choose() take for granted.
    EXPECT_EQ(shownOn(chart), shownForChord(c.list, item.toStdString()));
}

INSTANTIATE_TEST_SUITE_P(ByKeysAndMouse, ChoosingAsAUser,
                         ::testing::Values(UserChoice{ChordList::CToF, "E Major", Way::Keys},
                                           UserChoice{ChordList::GToPower, "", Way::Keys},
                                           UserChoice{ChordList::GToPower, "Gsus4", Way::Mouse},
                                           UserChoice{ChordList::CToF, "D Major", Way::Mouse}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ within the suite. By keys "E Major" becomes Keys_EMajor and
                             // the empty item Keys_lastentry. The cast is needed because isalnum
                             // is undefined for a negative char.
                             std::string name = info.param.way == Way::Keys ? "Keys_" : "Mouse_";
                             for (const char ch :
                                  info.param.item.empty() ? "last entry" : info.param.item)
                                 if (std::isalnum(static_cast<unsigned char>(ch)))
                                     name += ch;
                             return name;
                         });

TEST_F(LoadedChart, EscapeClosesTheListAndChoosesNothing) {
    ComboBox& combo = picker(chart, ChordList::CToF);
    openListAsUser(combo, Way::Keys);
    ASSERT_TRUE(combo.view()->isVisible()) << "the list opens";
    // Moves the highlight first, so that there is an entry Escape could wrongly take.
    QTest::keyClick(combo.view(), Qt::Key_Down);
    QTest::keyClick(combo.view(), Qt::Key_Down);
    QTest::keyClick(combo.view(), Qt::Key_Escape);
    ASSERT_FALSE(combo.view()->isVisible()) << "Escape closes the list";
    EXPECT_EQ(nameBox(chart), QStringLiteral("(None)"));
    EXPECT_EQ(shownOn(chart), startState());
}

// Choosing in one picker must not reset the other's text, although both feed the same diagram and
// name box.
TEST_F(LoadedChart, EachPickerKeepsItsOwnNameWhileTheViewFollowsTheLatestChoice) {
    choose(chart, ChordList::GToPower, "A Major");
    choose(chart, ChordList::CToF, "D Major");
    EXPECT_EQ(picker(chart, ChordList::GToPower).text(), QStringLiteral("A Major"));
    EXPECT_EQ(picker(chart, ChordList::CToF).text(), QStringLiteral("D Major"));
    EXPECT_EQ(nameBox(chart), QStringLiteral("D Major"));
    EXPECT_EQ(shownOn(chart), shownForChord(ChordList::CToF, "D Major"));
}

// The two entries whose tablature does not follow their diagram show each column as stored.
TEST_F(LoadedChart, DiagramAndTablatureEachShowTheirOwnColumn) {
    struct Case {
        ChordList list;
        std::string_view name;
        StringIndex string;
        bool ticked;
        Point marker;
        const char* caption;
    };
    // Top 1560 is the row of fret 1, yet the tablature of Emaj7 says 2 on string 3. On string 5 of
    // A7sus4 there is neither a tick nor a marker, yet the tablature says 3. Deriving one column
    // from the other would break both rows.
    constexpr std::array cases{
        Case{ChordList::CToF,     "Emaj7",  3, false, {1680, 1560},   "2"},
        Case{ChordList::GToPower, "A7sus4", 5, false, {-2960, -2000}, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choose(chart, c.list, c.name);
        const Shown shown = shownOn(chart);
        EXPECT_EQ(shown.ticks[slot(c.string)], c.ticked);
        EXPECT_EQ(shown.markers[slot(c.string)], c.marker);
        EXPECT_EQ(shown.captions[slot(c.string)], QString::fromLatin1(c.caption));
    }
}

// Each chord is chosen on the chart the previous one left behind, so a tick, marker or caption
// that a choice fails to replace shows up in a later round.
TEST_F(LoadedChart, EveryChordOfEachPickerShowsItsWholeView) {
    for (const ChordPicker& p : ChordPickers)
        for (std::string_view name : chordNames(p.list)) {
            SCOPED_TRACE(name);
            choose(chart, p.list, name);
            EXPECT_EQ(nameBox(chart), text::toQString(name));
            EXPECT_EQ(shownOn(chart), shownForChord(p.list, name));
        }
}

TEST_F(LoadedChart, ATextThatNamesNoChordOfThePickerChangesOnlyTheNameBox) {
    choose(chart, ChordList::CToF, "C Major");
    const Shown before = shownOn(chart);
    // A chord is found by its exact name in the picker's own list: letter case, a trailing space
    // and a missing inner space all count. The name box takes over the text in every case, the
    // empty one included.
    struct Case {
        ChordList list;
        const char* text;
    };
    // clang-format off
    constexpr std::array cases{
        Case{ChordList::GToPower, "Select Chord G - Power "}, // the prompt
        Case{ChordList::GToPower, "C Major"},                 // a chord of the other picker
        Case{ChordList::CToF,     "c major"},
        Case{ChordList::CToF,     "C Major "},
        Case{ChordList::CToF,     "CMajor"},
        Case{ChordList::CToF,     ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        chooseWithText(chart, c.list, QString::fromLatin1(c.text));
        EXPECT_EQ(nameBox(chart), QString::fromLatin1(c.text));
        // Compared with C Major's view and not with the start state: an unknown text neither
        // clears the diagram nor changes it.
        EXPECT_EQ(shownOn(chart), before);
    }
}

TEST_F(LoadedChart, TypingChangesOnlyThePickersField) {
    choose(chart, ChordList::GToPower, "A Major");
    const Shown before = shownOn(chart);
    QLineEdit* field = picker(chart, ChordList::CToF).lineEdit();
    field->clear();
    QTest::keyClicks(field, QStringLiteral("E Major"));
    // A plain editable QComboBox treats Return on a text that matches an entry as a choice. This
    // text is an entry of the picker, and still neither the name box nor the diagram may follow.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(picker(chart, ChordList::CToF).text(), QStringLiteral("E Major"));
    EXPECT_EQ(nameBox(chart), QStringLiteral("A Major"));
    EXPECT_EQ(shownOn(chart), before);
}

TEST_F(LoadedChart, HandSetTicksChangeNothingElseAndTheNextChordOverwritesThem) {
    choose(chart, ChordList::CToF, "F Major"); // a barre: no string open
    const Shown before = shownOn(chart);
    for (std::string_view box : {"Check1", "Check2"})
        QTest::mouseClick(&chart.control<CheckBox>(box), Qt::LeftButton);
    Shown handSet = before;
    // F Major leaves every box unticked, so the two clicks must add exactly these two ticks and
    // move no marker or caption.
    handSet.ticks[0] = handSet.ticks[1] = true;
    ASSERT_EQ(shownOn(chart), handSet) << "the boxes stay the user's to toggle";
    EXPECT_EQ(nameBox(chart), QStringLiteral("F Major"));

    choose(chart, ChordList::CToF, "D Major");
    EXPECT_EQ(shownOn(chart).ticks, (std::array{false, false, true, false, false, false}));

    // The next choice leaves the picker's index as it is. A handler that listened for index
    // changes would not run and the hand-set tick would remain; activated is raised for a repeated
    // choice too.
    QTest::mouseClick(&chart.control<CheckBox>("Check1"), Qt::LeftButton);
    choose(chart, ChordList::CToF, "D Major"); // the item already shown: the same view again
    EXPECT_EQ(shownOn(chart), shownForChord(ChordList::CToF, "D Major"));
}

// ---- Drawing ------------------------------------------------------------------------------------

bool isRed(QColor c) {
    // Accepts shades a little off pure red, such as (200, 40, 40), but not an even blend with
    // black (128, 0, 0) or with white (255, 128, 128).
    return c.red() > 160 && c.green() < 90 && c.blue() < 90;
}

TEST_F(LoadedChart, CMajorDrawsRedMarkersOnItsThreeFretsAndNowhereElse) {
    choose(chart, ChordList::CToF, "C Major");
    // Renders the frame's own area with the controls on it, so pixel (0, 0) of the picture is the
    // frame's corner and twips positions inside the frame convert directly.
    const QImage shot = chart.control<Frame>("Frame1").grab().toImage();
    // Also guards the pixel arithmetic below: on a scaled display the picture would have more
    // pixels than toPixels counts.
    ASSERT_EQ(shot.size(), toPixels(TwipsRect{0, 0, Frame1Width, Frame1Height}).size());

    const std::array<QRect, 3> fretted{
        toPixels(TwipsRect{1200, 2280, MarkerSize, MarkerSize}),
        toPixels(TwipsRect{1680, 1920, MarkerSize, MarkerSize}),
        toPixels(TwipsRect{2640, 1560, MarkerSize, MarkerSize}),
    };
    for (const QRect& r : fretted)
        EXPECT_EQ(shot.pixelColor(r.center()), QColor(255, 0, 0)) << r.x() << "," << r.y();
    int strayRed = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            // The whole square around each marker is left out of the count, so its edge pixels
            // need no exact match.
            const bool onMarker =
                std::ranges::any_of(fretted, [&](const QRect& r) { return r.contains(x, y); });
            if (!onMarker && isRed(shot.pixelColor(x, y)))
                ++strayRed;
        }
    EXPECT_EQ(strayRed, 0) << "the hidden markers lie outside the frame, which cuts them off";

    // String 3's line, between the frets and clear of every marker.
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    const QPoint onString = toPixels(Point{DiagramLines[2].x1, 3400});
    EXPECT_EQ(shot.pixelColor(onString), buttonFace);
    EXPECT_EQ(shot.pixelColor(onString + QPoint(8, 0)), QColor(0, 0, 0)) << "black beside it";

    // Only the tick square of an open-string box shows; the rest of it is black.
    const OpenStringBox& b = OpenStringBoxes[3];
    // String 4's box, ticked in C Major. Two opposite corners are probed one pixel inside the
    // edge; QRect's bottomRight is itself the last pixel within the rectangle, hence the same
    // offset at both.
    const QRect box = toPixels(TwipsRect{b.left, b.top, b.width, b.height});
    EXPECT_EQ(shot.pixelColor(box.topLeft() + QPoint(1, 1)), QColor(0, 0, 0));
    EXPECT_EQ(shot.pixelColor(box.bottomRight() - QPoint(1, 1)), QColor(0, 0, 0));
}

// ---- Hearing the diagram -----------------------------------------------------------------------

using audio::Phrase;

Phrase strumOf(std::vector<MidiNote> notes) {
    return {Phrase::Kind::Strum, std::move(notes)};
}

// The open strings are 40, 45, 50, 55, 59 and 64. String 2 at fret 3 gives 45 + 3 = 48, string 3
// at fret 2 gives 52, string 4 open 55, string 5 at fret 1 gives 60 and string 6 open 64. String 1
// is silent, so there are five notes, in string order.
const Phrase CMajorStrum = strumOf({48, 52, 55, 60, 64}); // C3 E3 G3 C4 E4

// Everything a user sees change on the chart: the diagram, the tablature, the name box and the
// pickers' texts.
struct Controls {
    // Compared as one value before and after a click, so a test can claim that nothing changed
    // without naming each control.
    Shown shown;
    QString name;
    QString gPicker;
    QString cPicker;
    friend bool operator==(const Controls&, const Controls&) = default;
};

void PrintTo(const Controls& c, std::ostream* os) {
    PrintTo(c.shown, os);
    *os << "\n  name \"" << c.name.toStdString() << "\", pickers \"" << c.gPicker.toStdString()
        << "\", \"" << c.cPicker.toStdString() << '"';
}

Controls controlsOf(const Form& chart) {
    return {shownOn(chart), nameBox(chart), picker(chart, ChordList::GToPower).text(),
            picker(chart, ChordList::CToF).text()};
}

// A chart whose player only keeps what it is told to play, loaded and shown.
struct HeardChart : ::testing::Test {
    test::PhraseLog phrases;
    ChordChart chart{phrases.factory(), std::make_shared<preferences::Preferences>()};

    void SetUp() override {
        chart.loadHandling();
        chart.show();
    }

    Frame& diagram() { return chart.control<Frame>("Frame1"); }
    CheckBox& box(std::string_view name) { return chart.control<CheckBox>(name); }

    // A real click on the window at `inDiagram` (the diagram's pixels): it reaches whatever lies
    // in front there.
    void click(QPoint inDiagram) {
        // Sent to the native window, which exists once SetUp has shown the chart, so Qt itself
        // picks the widget that receives it. A click sent straight to the frame would hide a label
        // or marker that swallows the mouse.
        QTest::mouseClick(chart.windowHandle(), Qt::LeftButton, {},
                          diagram().mapTo(&chart, inDiagram));
    }

    // As the user does it: the list opened and scrolled to the entry, the entry clicked.
    void chooseInList(ChordList list, const QString& item) {
        ComboBox& combo = picker(chart, list);
        combo.showPopup();
        QAbstractItemView* view = combo.view();
        const QModelIndex entry = combo.model()->index(combo.findText(item), 0);
        // Scrolling must come before visualRect, whose answer depends on the scroll position.
        view->scrollTo(entry);
        const QRect rect = view->visualRect(entry);
        ASSERT_TRUE(view->viewport()->rect().contains(rect)) << "the entry is on view";
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        ASSERT_EQ(nameBox(chart), item);
    }

    // Brings the window to the front, so key presses go to the widget with the focus.
    void activate() {
        chart.activateWindow();
        // Without an active window QApplication::focusWidget() may be null, and pressSpace sends
        // its event there.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&chart));
    }
    // Sends a press without a release and with the repeat flag set as asked, which QTest::keyClick
    // does not offer. Call activate() and give a widget the focus first.
    void pressSpace(bool autoRepeat = false) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                        autoRepeat);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
};

// The result counts from the label's container, so it serves as a point on the diagram only for
// labels that lie in Frame1, as the fret numbers and the hint do.
QPoint middleOf(const FretboardLabel& l) {
    return toPixels(TwipsRect{l.left, l.top, l.width, l.height}).center();
}

// Right of the strings, where nothing is drawn.
const QPoint EmptyPart = toPixels(Point{3600, 3000});

// Every part of the diagram but its boxes plays what it shows, and the click shows nothing.
TEST_F(HeardChart, AClickAnywhereOnTheDiagramStrumsTheChordOnViewAndChangesNothing) {
    chooseInList(ChordList::CToF, QStringLiteral("C Major"));
    const Controls before = controlsOf(chart);
    struct Case {
        const char* where;
        QPoint pixel;
    };
    // clang-format off
    const std::array cases{
        Case{"the empty part",    EmptyPart},
        Case{"the caption",       QPoint(14, 5)},
        Case{"fret number 3",     middleOf(FretNumbers[2])},
        Case{"the hint",          middleOf(HintLabel)},
        Case{"string 3's line",   toPixels(Point{DiagramLines[2].x1, 3400})},
        Case{"string 2's marker", toPixels(chart.control<Shape>("FINGER2").place()).center()},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // childAt finds no widget even over a label, a line or a marker: the mouse passes through
        // them, and the frame itself gets the click.
        ASSERT_EQ(diagram().childAt(c.pixel), nullptr) << "no box lies there";
        // Emptied for each case, so the comparison below demands exactly one strum from this
        // click.
        phrases.played.clear();
        click(c.pixel);
        EXPECT_EQ(phrases.played, std::vector{CMajorStrum});
        EXPECT_EQ(controlsOf(chart), before);
    }
}

TEST_F(HeardChart, AClickOnABoxTogglesItAndPlaysNothing) {
    chooseInList(ChordList::CToF, QStringLiteral("C Major"));
    for (const OpenStringBox& b : OpenStringBoxes) {
        SCOPED_TRACE(b.name);
        const bool ticked = box(b.name).isChecked();
        // A box's geometry is in its parent's pixels, here the diagram's, which is what click
        // expects. C Major has both ticked and unticked boxes, so toggling is tried both ways.
        click(box(b.name).geometry().center());
        EXPECT_NE(box(b.name).isChecked(), ticked);
    }
    EXPECT_EQ(phrases.played, std::vector<Phrase>{});
}

TEST_F(HeardChart, BeforeAnyChordTheTickedBoxesRingOpen) {
    click(EmptyPart);
    // Accepts either outcome of a click with nothing to sound: no phrase at all, or a phrase
    // without notes.
    for (const Phrase& p : phrases.played)
        EXPECT_EQ(p.notes, std::vector<MidiNote>{}) << "nothing ticked, nothing sounds";

    // Drops a phrase without notes that the first click may have left, so the log holds the second
    // click's strum alone.
    phrases.played.clear();
    for (std::string_view name : {"Check1", "Check5"})
        QTest::mouseClick(&box(name), Qt::LeftButton);
    click(EmptyPart);
    EXPECT_EQ(phrases.played, std::vector{strumOf({40, 59})}) << "E2 and B3";
    EXPECT_EQ(shownOn(chart).markers, startState().markers) << "no marker came out";
}

// The strum follows the boxes as they stand, not the chord as chosen.
TEST_F(HeardChart, UntickingAnOpenStringLeavesItOut) {
    chooseInList(ChordList::CToF, QStringLiteral("E Major"));
    click(EmptyPart);
    // Strings 1, 5 and 6 ring open; string 2 gives 45 + 2 = 47, string 3 gives 50 + 2 = 52 and
    // string 4 gives 55 + 1 = 56. Unticking string 1 must take away the 40 and leave the other
    // five as they are.
    const Phrase eMajor = strumOf({40, 47, 52, 56, 59, 64}); // E2 B2 E3 G#3 B3 E4
    ASSERT_EQ(phrases.played, std::vector{eMajor});

    QTest::mouseClick(&box("Check1"), Qt::LeftButton);
    ASSERT_FALSE(box("Check1").isChecked());
    click(EmptyPart);
    EXPECT_EQ(phrases.played.back(), strumOf({47, 52, 56, 59, 64}));
}

TEST_F(HeardChart, SpaceOnTheFocusedDiagramPlaysOncePerPress) {
    chooseInList(ChordList::CToF, QStringLiteral("C Major"));
    activate();
    diagram().setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(diagram().hasFocus());
    // Sent to the window, so the focus decides which widget gets the key, as it does for a user.
    QTest::keyClick(chart.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(phrases.played, std::vector{CMajorStrum});

    // Holding the bar down: one press, then the keyboard's repeats.
    pressSpace();
    for (int i = 0; i < 5; ++i)
        pressSpace(true);
    // One strum from the earlier key click and one from the press that began the hold; the five
    // repeats add none.
    EXPECT_EQ(phrases.played, (std::vector{CMajorStrum, CMajorStrum}));
}

// The pickers type the space and the boxes tick with it, even though they lie on the diagram.
TEST_F(HeardChart, SpaceStaysWithThePickersAndTheBoxes) {
    chooseInList(ChordList::CToF, QStringLiteral("C Major"));
    activate();
    for (const ChordPicker& p : ChordPickers) {
        SCOPED_TRACE(p.control);
        ComboBox& combo = chart.control<ComboBox>(p.control);
        combo.lineEdit()->setFocus(Qt::TabFocusReason);
        // Focus gained by Tab selects the whole text, and the space would replace it. Moving to
        // the end without marking drops the selection, so the space is appended.
        combo.lineEdit()->end(false);
        const QString before = combo.text();
        QTest::keyClick(chart.windowHandle(), Qt::Key_Space);
        EXPECT_EQ(combo.text(), before + ' ');
    }
    CheckBox& low = box("Check1");
    low.setFocus(Qt::TabFocusReason);
    ASSERT_FALSE(low.isChecked());
    QTest::keyClick(chart.windowHandle(), Qt::Key_Space);
    EXPECT_TRUE(low.isChecked());
    // Covers all three key presses: neither the pickers nor the box passed the space on to the
    // diagram.
    EXPECT_EQ(phrases.played, std::vector<Phrase>{});
}

// Resting on the diagram, its labels included, the pointer says what a click does; on a box,
// what the box does.
TEST_F(HeardChart, TipsSayWhatAClickDoesWhereThePointerRests) {
    const QString diagramTip = diagram().toolTip();
    // toolTipAt returns an empty string when no tip appears, so with an empty tip the comparisons
    // below would pass without showing anything.
    ASSERT_FALSE(diagramTip.isEmpty());
    for (const QPoint at : {EmptyPart, middleOf(FretNumbers[2]), middleOf(HintLabel)})
        EXPECT_EQ(test::toolTipAt(chart, diagram().mapTo(&chart, at)), diagramTip)
            << at.x() << ", " << at.y();
    for (const OpenStringBox& b : OpenStringBoxes) {
        SCOPED_TRACE(b.name);
        const QString tip =
            test::toolTipAt(chart, diagram().mapTo(&chart, box(b.name).geometry().center()));
        EXPECT_FALSE(tip.isEmpty());
        EXPECT_NE(tip, diagramTip);
    }
}

// ---- Through the shell --------------------------------------------------------------------------

struct ChartInShell : ::testing::Test {
    app::Shell shell{app::makeScreen, [] {}};

    void SetUp() override { shell.start(); }
    void TearDown() override {
        // No event loop runs between tests, so windows given to deleteLater would stay around into
        // the next one. This delivers their deletion while the shell still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Goes the user's way, through the main menu's own Label2, which is not the chart's label of
    // that name. The result is null if no chart came up, so callers check it before use.
    Form* open() {
        emit shell.screen(ScreenId::MainMenu)->control<Label>("Label2").clicked();
        return shell.screen(ScreenId::ChordChart);
    }
};

TEST_F(ChartInShell, AVisitToTheTunerKeepsTheChordThePickersAndHandSetTicks) {
    Form* chart = open();
    ASSERT_NE(chart, nullptr);
    choose(*chart, ChordList::GToPower, "A Major");
    choose(*chart, ChordList::CToF, "C Major");
    // C Major leaves string 1 unticked, so this tick can only come from the hand and would be lost
    // if the chord were applied again on return.
    QTest::mouseClick(&chart->control<CheckBox>("Check1"), Qt::LeftButton);
    const Shown before = shownOn(*chart);
    ASSERT_TRUE(before.ticks[0]);

    chart->menuItem("bf")->trigger();
    ASSERT_FALSE(chart->isVisible());
    shell.screen(ScreenId::Tuner)->menuItem("mnuChords")->trigger();
    // The same address means the window was hidden and not rebuilt, which is what keeps the picker
    // texts and the hand-set tick.
    ASSERT_EQ(shell.screen(ScreenId::ChordChart), chart) << "the same window, shown again";
    EXPECT_TRUE(chart->isVisible());
    EXPECT_EQ(shownOn(*chart), before);
    EXPECT_EQ(nameBox(*chart), QStringLiteral("C Major"));
    EXPECT_EQ(picker(*chart, ChordList::GToPower).text(), QStringLiteral("A Major"));
    EXPECT_EQ(picker(*chart, ChordList::CToF).text(), QStringLiteral("C Major"));
    EXPECT_EQ(chart->control<Line>("Line1").x1(), DiagramLines[0].x1) << "not moved twice";
}

TEST_F(ChartInShell, ClosingTheWindowBringsTheStartStateBackNextTime) {
    Form* chart = open();
    ASSERT_NE(chart, nullptr);
    choose(*chart, ChordList::CToF, "E Major");
    chart->close();
    EXPECT_TRUE(shell.screen(ScreenId::MainMenu)->isVisible());
    // The closed window is deleted here and not by close() itself. From this line on the old
    // pointer must not be used; the rest of the test works on the new window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(shell.screen(ScreenId::ChordChart), nullptr);

    Form* fresh = open();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(shownOn(*fresh), startState());
    EXPECT_EQ(nameBox(*fresh), QStringLiteral("(None)"));
    EXPECT_EQ(picker(*fresh, ChordList::CToF).text(), QStringLiteral("Select Chord C-F"));
    // The new window has lines at their loaded places and not at their declared ones, so the load
    // handling ran for it as well.
    for (const DiagramLine& l : DiagramLines)
        EXPECT_EQ(fresh->control<Line>(l.name).x1(), l.x1) << l.name;
}

} // namespace
} // namespace screens::chord_chart
} // namespace plektaro
