/*
 * Exercises the toolkit's windows, drawn elements, child widgets and timers through what shows
 * from outside: grabbed pixels, hit tests, signals and synthetic input. Many of the tests build a
 * Form, hand a table of rows to buildLayout and look the results up by name with control<T>().
 * Tables hold twips while grabs, hits and mouse positions are in pixels, at 15 twips to the pixel,
 * so 1500 in a table is 100 in a check. Row order matters too: an earlier row lies in front of a
 * later one where they overlap.
 */
#include <plektaro/tests/support/tool_tips.h>
#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/toolkit/layout.h>
#include <plektaro/ui/toolkit/windows.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

namespace plektaro::toolkit {

namespace {

// A bordered window of that name and client area.
FormSpec windowSpec(std::string_view name, TwipsRect client) {
    return {name, client, false};
}

// Renders the widget and its children afresh on each call, so it needs no shown window. The point
// is in the widget's own pixels and matches the image's pixels at a scale factor of one.
QColor pixel(QWidget& w, QPoint at) {
    return w.grab().toImage().pixelColor(at);
}

// Apart from -3360, these values are not multiples of 15, so a position recomputed from pixels
// would come back changed: 7 twips round to pixel 0 and would read back as 0. The twips that were
// set have to be kept beside the pixel geometry.
TEST(Twips, PositionsReadBackExactlyAsSetWhateverThePixelRounding) {
    Form form(windowSpec("TestForm", {0, 0, 3000, 3000}));
    auto* label = new Label(form.client(), "Label1");
    for (Twips left : {3640, -3360, 7, 4990, -2960}) {
        SCOPED_TRACE(left);
        label->setLeft(left);
        EXPECT_EQ(label->left(), left);
    }
    auto* box = new CheckBox(&form.client());
    // The left edge is one twip off a whole pixel: 1681 / 15 is 112.07 and rounds to 112, while
    // the other three divide evenly into 64, 17 and 25.
    box->setPlace({1681, 960, 255, 375});
    EXPECT_EQ(box->left(), 1681);
    EXPECT_EQ(box->geometry(), QRect(112, 64, 17, 25)) << "15 twips to the pixel, rounded";
}

// A plain value holds red in its lowest byte, then green, then blue: 0x00000FFF has FF for red and
// 0F for green, hence (255, 15, 0). The palette gets unlikely colours so that a system value
// resolved from anywhere but the palette passed in would fail.
TEST(Colours, PlainValuesAreBgrAndSystemValuesFollowThePalette) {
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::Base, QColor(4, 5, 6));
    struct Case {
        ColourValue value;
        QColor expected;
    };
    const std::array cases{
        Case{0x000000FF,             QColor(255, 0,   0)  },
        Case{0x0000FF00,             QColor(0,   255, 0)  },
        Case{0x00000FFF,             QColor(255, 15,  0)  },
        Case{0x00FF0000,             QColor(0,   0,   255)},
        Case{ButtonFaceColour,       QColor(1,   2,   3)  },
        Case{WindowBackgroundColour, QColor(4,   5,   6)  },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(toQColor(c.value, palette), c.expected);
    }
}

// A point is 1/72 inch, so pixels are points * 96 / 72: 18 gives 24, 12 gives 16, and the
// fractional 8.25 gives exactly 11.
TEST(Fonts, PointSizesBecomePixelSizesAt96Dpi) {
    EXPECT_EQ(toQFont({"MS Sans Serif", 18, false}).pixelSize(), 24);
    EXPECT_EQ(toQFont({"MS Sans Serif", 12, true}).pixelSize(), 16);
    EXPECT_EQ(toQFont({"MS Sans Serif", 8.25, true}).pixelSize(), 11);
    EXPECT_TRUE(toQFont({"MS Sans Serif", 12, true}).bold());
    EXPECT_EQ(toQFont(DefaultFont).family(), QStringLiteral("Liberation Sans"));
}

// Two overlapping labels and a child window: the first stored label is in front of the second,
// and the child window is in front of both.
struct StackingFixture : ::testing::Test {
    // In pixels, Front covers 0 to 100 and Back 50 to 150 both ways, so they share the square from
    // 50 to 100. Combo spans 150 to 250 across and Button 180 to 280, so they share 180 to 250.
    static constexpr std::array<ControlRow, 4> Rows{
        {
         {"Front", Kind::Label, "", 0, 0, 1500, 1500, "", {.back = 0x000000FF}},
         {"Back", Kind::Label, "", 750, 750, 1500, 1500, "", {.back = 0x00FF0000}},
         {"Combo", Kind::ComboBox, "", 2250, 0, 1500, 315},
         {"Button", Kind::CommandButton, "", 2700, 0, 1500, 375, "&Go"},
         }
    };
    Form form{
        {"TestForm", {0, 0, 6000, 3000}, false}
    };
    void SetUp() override { buildLayout(form, Rows); }
};

// Painting and hit testing have to agree on the order: the front label is painted last but must be
// found first. The second point, 2100 twips each way, is past Front's edge at 1500 and still
// inside Back, which ends at 2250.
TEST_F(StackingFixture, FirstStoredDrawnElementIsPaintedAndHitInFront) {
    const QPoint overlap(75, 75); // 1125 twips: inside both labels
    EXPECT_EQ(pixel(form.client(), overlap), QColor(255, 0, 0));
    EXPECT_EQ(form.client().elementAt(overlap), &form.control<Label>("Front"));
    EXPECT_EQ(form.client().elementAt(QPoint(140, 140)), &form.control<Label>("Back"));
}

TEST_F(StackingFixture, FirstStoredChildWindowLiesInFrontOfLaterOnes) {
    // 185 pixels are 2775 twips, inside both child windows. childAt returns the innermost widget,
    // which can be the combo box's own line edit, so a descendant of the combo box counts as a hit
    // too.
    QWidget* hit = form.client().childAt(QPoint(185, 5));
    ComboBox& combo = form.control<ComboBox>("Combo");
    EXPECT_TRUE(hit == &combo || combo.isAncestorOf(hit))
        << "the combo box is stored before the button, so it covers their overlap";
}

// A stock editable QComboBox looks typed text up among its items on Enter and on leaving the
// field, and reports a match through activated. These steps make sure that this combo box reports
// a choice from the list and nothing else.
TEST(ComboBoxes, OnlyChoosingAListItemRaisesTheChoiceEvent) {
    Form form(windowSpec("TestForm", {0, 0, 6000, 3000}));
    auto* combo = new ComboBox(&form.client());
    combo->setPlace({0, 0, 2295, 315});
    combo->setText(QStringLiteral("Select Chord C-F"));
    combo->setItems({QStringLiteral("C Major"), QStringLiteral("Cmaj7")});
    form.show();
    // QComboBox by itself makes the first item current when an empty list is filled, which would
    // replace the prompt with "C Major".
    EXPECT_EQ(combo->text(), QStringLiteral("Select Chord C-F")) << "filling keeps the prompt";
    // Connected after the field and the list are filled, so the counts below cover just the
    // simulated user input.
    QSignalSpy choices(combo, &QComboBox::activated);

    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("Cmaj7"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(choices.count(), 0) << "typing a name, even with Enter, chooses nothing";
    EXPECT_EQ(combo->text(), QStringLiteral("Cmaj7"));
    // The event goes straight to the line edit, so the check does not depend on the window really
    // having the focus. The field holds "Cmaj7", the exact name of an item, which is the case most
    // likely to be taken for a choice.
    QFocusEvent away(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(combo->lineEdit(), &away);
    EXPECT_EQ(choices.count(), 0) << "nor does leaving the field with a list item's name in it";
    EXPECT_EQ(combo->currentIndex(), -1);

    QTest::keyClicks(combo->lineEdit(), QStringLiteral("C"));
    EXPECT_EQ(combo->text(), QStringLiteral("Cmaj7C")) << "no completion alters typed text";

    // The popup is opened before the row's rectangle is asked for, since that rectangle comes from
    // the list as laid out on screen. Row 1 is the second item, "Cmaj7", and the click goes to the
    // viewport because that is the widget in which an item view receives the mouse.
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    const QRect item = list->visualRect(combo->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    // Fatal on failure, because the text check below means nothing without a choice. The chosen
    // item replaces the "Cmaj7C" typed before.
    ASSERT_EQ(choices.count(), 1);
    EXPECT_EQ(combo->text(), QStringLiteral("Cmaj7")) << "the chosen item is in the field first";
}

TEST(Frames, ClipWhatLiesBeyondTheirEdges) {
    // The frame starts at pixel 20 and is 100 wide and high. Dot begins about 7 pixels left of it,
    // and Below runs from about 93 to 133 down, so each child has a part inside the frame and a
    // part past an edge.
    static constexpr std::array<ControlRow, 3> Rows{
        {
         {"Frame1", Kind::Frame, "", 300, 300, 1500, 1500, "", {.back = Black}},
         {"Dot", Kind::Shape, "Frame1", -100, 600, 300, 300, "", {.back = 0x000000FF}},
         {"Below", Kind::Label, "Frame1", 0, 1400, 1500, 600, "", {.back = 0x00FF0000}},
         }
    };
    Form form(windowSpec("TestForm", {0, 0, 3000, 3000}));
    buildLayout(form, Rows);
    const QImage shot = form.client().grab().toImage();
    // Each 20 is the frame's offset in the client area, and the second number is the place within
    // the frame. The points 3 left of the frame and 105 down it lie within the children's own
    // rectangles, so they would show red and blue without clipping.
    EXPECT_EQ(shot.pixelColor(20 + 3, 20 + 50), QColor(255, 0, 0)) << "inside the frame";
    EXPECT_EQ(shot.pixelColor(20 - 3, 20 + 50), QColor(0, 0, 0)) << "left of the frame: cut off";
    EXPECT_EQ(shot.pixelColor(50, 20 + 97), QColor(0, 0, 255)) << "inside the frame's bottom";
    EXPECT_EQ(shot.pixelColor(50, 20 + 105), QColor(0, 0, 0)) << "below the frame: cut off";
}

TEST(Lines, InvertModeShowsTheInverseOfWhatLiesUnderneath) {
    // The line comes first so that it is painted over Patch; the other way round, the white label
    // would cover its right half. It runs at pixel 50 down, and Patch fills the area from pixel
    // 100 to 200 across.
    static constexpr std::array<ControlRow, 2> Rows{
        {
         {"Line1", Kind::Line, "", 0, 750, 3000, 750, "", {.fore = Black, .invert = true}},
         {"Patch", Kind::Label, "", 1500, 0, 1500, 1500, "", {.back = White}},
         }
    };
    Form form(windowSpec("TestForm", {0, 0, 3000, 1500}));
    buildLayout(form, Rows);
    const QImage shot = form.client().grab().toImage();
    // The line's own colour is black, so a plain pen would leave this black spot unchanged; white
    // here shows that the pixel underneath was inverted.
    EXPECT_EQ(shot.pixelColor(20, 50), QColor(255, 255, 255)) << "white across black";
    EXPECT_EQ(shot.pixelColor(150, 50), QColor(0, 0, 0)) << "black across white";
    EXPECT_EQ(shot.pixelColor(20, 40), QColor(0, 0, 0)) << "nothing off the line";
}

TEST(Labels, ClicksAndPointerMovesReachTheFrontmostLabelOnly) {
    // Top covers 100 by 50 pixels of Under's 200 by 100, and the line crosses at pixel 80 down, in
    // front of Under but outside Top.
    static constexpr std::array<ControlRow, 3> Rows{
        {
         {"Top", Kind::Label, "", 0, 0, 1500, 750},
         {"Under", Kind::Label, "", 0, 0, 3000, 1500},
         {"Line1", Kind::Line, "", 0, 1200, 3000, 1200},
         }
    };
    Form form(windowSpec("TestForm", {0, 0, 3000, 1500}));
    buildLayout(form, Rows);
    form.show();
    QSignalSpy topClicks(&form.control<Label>("Top"), &Element::clicked);
    QSignalSpy underClicks(&form.control<Label>("Under"), &Element::clicked);
    QSignalSpy underMoves(&form.control<Label>("Under"), &Element::pointerMoved);

    // This point is in both labels, and Under's final count of one shows that the click was not
    // passed down to it as well.
    QTest::mouseClick(&form.client(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(&form.client(), Qt::LeftButton, {}, QPoint(150, 80)); // through the line
    // No button is held, so the client area gets these moves only with mouse tracking on. Both
    // points are right of Top, which ends at pixel 100, and so belong to Under.
    QTest::mouseMove(&form.client(), QPoint(150, 60));
    QTest::mouseMove(&form.client(), QPoint(151, 61));
    EXPECT_EQ(topClicks.count(), 1);
    EXPECT_EQ(underClicks.count(), 1);
    EXPECT_EQ(underMoves.count(), 2) << "every move counts, not only entering";
}

// A frame with a tip of its own, holding a label with its own tip, one without, and a check box.
struct FrameWithElements : ::testing::Test {
    // Children are placed relative to the frame. In its pixels, Tipped spans 20 to 80 across and
    // Plain 100 to 160, both from 40 to 80 down; Box lies at 20 to 80 across and 140 to 165 down.
    static constexpr std::array<ControlRow, 4> Rows{
        {
         {"Frame1", Kind::Frame, "", 150, 150, 3000, 3000, "Frame", {.back = Black}},
         {"Tipped", Kind::Label, "Frame1", 300, 600, 900, 600, "A"},
         {"Plain", Kind::Label, "Frame1", 1500, 600, 900, 600, "B"},
         {"Box", Kind::CheckBox, "Frame1", 300, 2100, 900, 375, "Box"},
         }
    };
    Form form{
        {"TestForm", {0, 0, 6000, 4500}, false}
    };
    // The layout has to be built first, since control<T>() looks up what it created. Showing the
    // form also gives it the window handle that the mouse test sends its events through.
    void SetUp() override {
        buildLayout(form, Rows);
        frame().setToolTip(QStringLiteral("frame tip"));
        form.control<Label>("Tipped").setToolTip(QStringLiteral("label tip"));
        form.show();
    }
    Frame& frame() { return form.control<Frame>("Frame1"); }
    // The middle of a rectangle of the frame, in the window's pixels.
    QPoint inWindow(const TwipsRect& inFrame) {
        // Mapping through the widgets adds the frame's offset and that of the client area, so the
        // callers need not know either.
        return frame().mapTo(&form, toPixels(inFrame).center());
    }
    // Works for elements inside Frame1, as place() is taken to be relative to that frame.
    QPoint label(std::string_view name) { return inWindow(form.control<Label>(name).place()); }
    // This area is 100 to 160 across and 120 to 180 down in the frame's pixels: below Plain and
    // right of Box. Keep it free when adding rows.
    QPoint emptyPart() { return inWindow({1500, 1800, 900, 900}); }
};

TEST_F(FrameWithElements, AnElementsOwnTipShowsOverItAndTheContainersEverywhereElse) {
    EXPECT_EQ(test::toolTipAt(form, label("Tipped")), QStringLiteral("label tip"));
    EXPECT_EQ(test::toolTipAt(form, label("Plain")), QStringLiteral("frame tip"));
    EXPECT_EQ(test::toolTipAt(form, emptyPart()), QStringLiteral("frame tip"));
    // The same point gave "label tip" above, so the change of answer comes from the hiding alone.
    form.control<Label>("Tipped").setVisible(false);
    EXPECT_EQ(test::toolTipAt(form, label("Tipped")), QStringLiteral("frame tip"))
        << "a hidden element has nothing to say";
}

// A click on the container, as a button takes one: pressed and released on it with the left
// button, wherever its elements are; not on a child window, which takes its own clicks.
TEST_F(FrameWithElements, TheContainerIsClickedByALeftPressAndReleaseOnIt) {
    struct Case {
        const char* what;
        QPoint press;
        QPoint release;
        Qt::MouseButton button;
        int frameClicks;
        int labelClicks;
    };
    // 20 pixels past the frame's right edge but still within the 400-pixel-wide form, so the
    // release happens inside the window and outside the frame.
    const QPoint outside = frame().mapTo(&form, QPoint(frame().rect().right() + 20, 20));
    const QPoint box = form.control<CheckBox>("Box").mapTo(&form, QPoint(8, 12)); // its tick square
    const QPoint empty = emptyPart();
    const QPoint tipped = label("Tipped");
    // clang-format off
    const std::array cases{
        Case{"on the empty part",          empty,  empty,          Qt::LeftButton,  1, 0},
        Case{"on a label",                 tipped, tipped,         Qt::LeftButton,  1, 1},
        Case{"from a label to another",    tipped, label("Plain"), Qt::LeftButton,  1, 0},
        Case{"released outside",           empty,  outside,        Qt::LeftButton,  0, 0},
        Case{"from a label to outside",    tipped, outside,        Qt::LeftButton,  0, 0},
        Case{"with the right button",      empty,  empty,          Qt::RightButton, 0, 0},
        Case{"on the check box's square",  box,    box,            Qt::LeftButton,  0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New spies for each case start from zero, so clicks do not add up from one case to the
        // next.
        QSignalSpy frameClicks(&frame(), &Container::clicked);
        QSignalSpy labelClicks(&form.control<Label>("Tipped"), &Element::clicked);
        // Sent to the native window rather than to a widget, so that Qt picks the receiver as it
        // does for a real mouse. The widget that was pressed keeps receiving the mouse until the
        // release, which is how a release outside still reaches the frame and has to be rejected
        // there by position.
        QTest::mousePress(form.windowHandle(), c.button, {}, c.press);
        QTest::mouseMove(form.windowHandle(), c.release);
        QTest::mouseRelease(form.windowHandle(), c.button, {}, c.release);
        EXPECT_EQ(frameClicks.count(), c.frameClicks);
        EXPECT_EQ(labelClicks.count(), c.labelClicks);
    }
}

TEST_F(FrameWithElements, SpaceClicksTheFocusedContainerOncePerPress) {
    frame().setFocusPolicy(Qt::StrongFocus);
    form.activateWindow();
    // A widget gets the keyboard focus only while its window is active, so without this wait the
    // first press could find the frame unfocused.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    frame().setFocus(Qt::TabFocusReason);
    QSignalSpy clicks(&frame(), &Container::clicked);
    // Delivers the key press directly to the frame, whoever has the focus. That allows auto-repeat
    // to be set by hand and, at the end, imitates a key that a focused child left unhandled and Qt
    // passed on to its parent.
    const auto press = [this](Qt::KeyboardModifiers modifiers, bool autoRepeat) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Space, modifiers, QStringLiteral(" "),
                        autoRepeat);
        QApplication::sendEvent(&frame(), &event);
    };
    press(Qt::NoModifier, false);
    EXPECT_EQ(clicks.count(), 1);
    press(Qt::NoModifier, true);
    press(Qt::NoModifier, true);
    EXPECT_EQ(clicks.count(), 1) << "the key's repeats while held down";
    press(Qt::ShiftModifier, false);
    press(Qt::ControlModifier, false);
    EXPECT_EQ(clicks.count(), 1) << "with a modifier";
    // Now the frame receives the same plain press as the first one, which did click, but without
    // having the focus itself.
    form.control<CheckBox>("Box").setFocus(Qt::TabFocusReason);
    press(Qt::NoModifier, false);
    EXPECT_EQ(clicks.count(), 1) << "passed on from the child that has the focus";
}

TEST(Timers, IntervalZeroMeansStopped) {
    QObject owner;
    Timer timer(&owner);
    QSignalSpy ticks(&timer, &Timer::tick);
    timer.setInterval(5);
    EXPECT_TRUE(ticks.wait(1000));
    timer.setInterval(0);
    // No events are processed between stopping the timer and reading the count, so a tick that
    // arrives later shows up as a difference.
    const int seen = ticks.count();
    // Another timer of the same interval ticking three times shows that time enough has passed.
    Timer witness(&owner);
    QSignalSpy witnessTicks(&witness, &Timer::tick);
    witness.setInterval(5);
    // Waiting runs the event loop, without which neither timer could tick and the comparison below
    // would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return witnessTicks.count() >= 3; }, 1000));
    EXPECT_EQ(ticks.count(), seen);
    EXPECT_EQ(timer.interval(), 0);
}

TEST(Forms, ClientAreaHasItsSizeAndTheMenuBarLiesOutsideIt) {
    // Two rows name the same menu, mnuFile, with different items; the items are found by the third
    // field.
    static constexpr std::array<MenuRow, 3> Menus{
        {
         {"mnuFile", "&File", "mnuExit", "E&xit"},
         {"mnuFile", "&File", "btm", "&Back to Main"},
         {"mnuView", "&View", "bf", "Tuner"},
         }
    };
    Form form(windowSpec("Form1", {1530, 585, 9285, 7815}));
    form.addMenus(Menus);
    form.show();
    // 9285 / 15 is 619 and 7815 / 15 is 521. The menu bar must add to the window's height instead
    // of taking from these 521 pixels.
    EXPECT_EQ(form.client().size(), QSize(619, 521));
    // The client area's top lies exactly its own height above the window's bottom edge, so
    // whatever else the window holds, the menu bar included, is above it.
    EXPECT_EQ(form.client().mapTo(&form, QPoint(0, 0)).y(), form.height() - 521);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Plektaro v1.0"));
    ASSERT_NE(form.menuItem("btm"), nullptr);
    EXPECT_EQ(form.menuItem("btm")->text(), QStringLiteral("&Back to Main"));
    // The ampersand in the text marks a mnemonic for use in the open menu, which is separate from
    // a shortcut that works everywhere in the window.
    EXPECT_TRUE(form.menuItem("btm")->shortcut().isEmpty());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "not resizable";
}

TEST(Forms, CloseRequestsAreLeftToTheShell) {
    Form form(windowSpec("Form1", {0, 0, 3000, 3000}));
    form.show();
    QSignalSpy requests(&form, &Form::closeRequested);
    // QWidget::close() hides a widget when the close event is accepted. The form has to refuse the
    // event and emit closeRequested once instead, leaving the decision to whoever listens.
    form.close();
    EXPECT_EQ(requests.count(), 1);
    EXPECT_TRUE(form.isVisible()) << "the window stays until the shell destroys it";
}

} // namespace
} // namespace plektaro::toolkit
