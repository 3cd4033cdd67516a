// What a screen reader finds on every screen, read through Qt's accessibility interfaces as the
// platform bridge reads them: every control of every layout in the tree with a role, a name and
// its place, the clickable ones with an action that does what the click does.

#include <plektaro/app/shell.h>
#include <plektaro/core/chord_library.h>
#include <plektaro/tests/support/recording_phrase_player.h>
#include <plektaro/ui/chord_chart/chord_chart.h>
#include <plektaro/ui/main_menu/main_menu.h>
#include <plektaro/ui/scale_viewer/scale_viewer.h>
#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/toolkit/web_panel.h>
#include <plektaro/ui/toolkit/windows.h>
#include <plektaro/ui/tuner/tuner.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace plektaro::app {
namespace {

using namespace toolkit;

// A tuner string player that only counts its plays, by file.
class CountingPlayer : public sound::SoundPlayer {
public:
    // Keeps a reference to the caller's map, not a copy, so the map must outlive the player and
    // several players can count into the same one.
    CountingPlayer(const QString& file, std::map<QString, int>& plays)
        : SoundPlayer(file)
        , plays_(plays) {}
    void reset() override {}
    // A file's first play creates its entry at zero and raises it to 1, so files that were never
    // played have no entry at all.
    void play() override { ++plays_[fileName()]; }
    double seconds() const override { return 1.0; }

private:
    std::map<QString, int>& plays_;
};

struct AccessibilityFixture : ::testing::Test {
    // The log, the map and the counter are declared before shell so that they are destroyed after
    // it: the screens' factories and players and the ending callback refer to them.
    test::PhraseLog phrases;
    std::map<QString, int> plays;
    int endings = 0;
    Shell shell{[this](ScreenId id, const std::shared_ptr<audio::SoundOutput>&,
                       std::shared_ptr<preferences::Preferences> choices) {
                    return make(id, std::move(choices));
                },
                [this] { ++endings; }};

    // Builds the real screens but gives them recording or counting players, so that a press can be
    // checked without any sound. The tuner's factory runs later, once per player, and reaches
    // plays through this fixture.
    std::unique_ptr<Form> make(ScreenId id, std::shared_ptr<preferences::Preferences> choices) {
        switch (id) {
        case ScreenId::MainMenu:
            return std::make_unique<screens::MainMenu>();
        case ScreenId::ChordChart:
            return std::make_unique<screens::ChordChart>(phrases.factory(), std::move(choices));
        case ScreenId::Tuner:
            return std::make_unique<screens::Tuner>(
                [this](const QString& file) {
                    return std::make_unique<CountingPlayer>(file, plays);
                },
                std::move(choices));
        case ScreenId::ScaleViewer:
            return std::make_unique<screens::ScaleViewer>(phrases.factory(), std::move(choices));
        }
        return nullptr;
    }

    void SetUp() override { shell.start(); }
    // Carries out pending deleteLater calls while the fixture's members still exist; a plain
    // processEvents outside a running event loop would leave such deletions waiting.
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Form& open(ScreenId id) {
        shell.navigator().show(id);
        if (!shell.screen(id))
            ADD_FAILURE() << "no screen";
        return *shell.screen(id);
    }

    // Qt keeps the interface in its own cache and owns it, so callers use the pointer and do not
    // delete it.
    static QAccessibleInterface* of(QObject& object) {
        return QAccessible::queryAccessibleInterface(&object);
    }
    static QString name(QObject& object) { return of(object)->text(QAccessible::Name); }
    static QString description(QObject& object) {
        return of(object)->text(QAccessible::Description);
    }

    // What labels `control`: the relation a reader on Linux names a combo box by.
    static QString labelOf(QObject& control) {
        // Each relation pairs an interface with its kind, and first is the labelling object. No
        // label, or more than one, gives an empty string, so a comparison with the expected text
        // also fails on a second label.
        const auto labels = of(control)->relations(QAccessible::Label);
        return labels.size() == 1 ? labels[0].first->text(QAccessible::Name) : QString();
    }

    // Presses `object` as a screen reader does, then lets the queued click run.
    static void press(QObject& object) {
        QAccessibleActionInterface* actions = of(object)->actionInterface();
        ASSERT_NE(actions, nullptr) << qPrintable(object.objectName());
        // doAction returns nothing, so the action's presence is checked first; otherwise a missing
        // press would show up only as an effect that never came.
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCoreApplication::processEvents();
    }

    // Every object in the tree under `root`, as a reader walks it from the window down.
    static void walk(QAccessibleInterface* root, std::set<QObject*>& found, int depth = 0) {
        // The depth limit ends the recursion if a child leads back to one of its ancestors. The
        // root itself is not put into found, only what lies below it.
        ASSERT_LT(depth, 20) << "the tree loops";
        for (int i = 0; i < root->childCount(); ++i) {
            QAccessibleInterface* child = root->child(i);
            ASSERT_NE(child, nullptr);
            // Readers move down, sideways and up, so the three directions have to agree: child(i)
            // must be found again at index i and must name this root as its parent.
            ASSERT_EQ(root->indexOfChild(child), i);
            EXPECT_EQ(child->parent(), root) << qPrintable(child->object()->objectName());
            found.insert(child->object());
            walk(child, found, depth + 1);
        }
    }
};

TEST_F(AccessibilityFixture, EveryControlOfEveryScreenIsInItsWindowsTreeWithRoleNameAndPlace) {
    for (ScreenId id : AllScreens) {
        SCOPED_TRACE(nameOf(id).data());
        Form& form = open(id);
        std::set<QObject*> inTree;
        walk(of(form), inTree);
        // Web panels are gathered separately and added to the layout's controls, so they have to
        // pass the same checks.
        std::vector<QObject*> controls = form.layoutControls();
        for (auto* panel : form.client().findChildren<WebPanel*>())
            controls.push_back(panel);
        // Keeps the loop below from passing on an empty or nearly empty list, where it would have
        // checked next to nothing.
        ASSERT_GT(controls.size(), 2u);
        for (QObject* control : controls) {
            SCOPED_TRACE(control->objectName().toStdString());
            EXPECT_TRUE(inTree.contains(control));
            QAccessibleInterface* iface = of(*control);
            ASSERT_NE(iface, nullptr);
            EXPECT_NE(iface->role(), QAccessible::NoRole);
            EXPECT_FALSE(name(*control).trimmed().isEmpty()) << "a control without a name";
            // A hidden control still needs its role and name, but its place is checked only while
            // it is on view.
            if (!iface->state().invisible) {
                // Both rectangles are in screen coordinates. Overlap is enough, so a control that
                // is partly cut off by the window's edge still passes.
                const QRect window = form.frameGeometry();
                EXPECT_FALSE(iface->rect().isEmpty());
                EXPECT_TRUE(window.intersects(iface->rect()))
                    << "off its window: " << iface->rect().x() << "," << iface->rect().y();
            }
            // Element and Container are cast to separately because either may act on a click. The
            // rule runs one way: what acts on a click must offer a press, while a press on other
            // controls is not ruled out.
            const auto* element = qobject_cast<Element*>(control);
            const auto* container = qobject_cast<Container*>(control);
            if ((element && element->actsOnClick()) || (container && container->actsOnClick())) {
                EXPECT_TRUE(iface->actionInterface() &&
                            iface->actionInterface()->actionNames().contains(
                                QAccessibleActionInterface::pressAction()));
            }
        }
    }
}

TEST_F(AccessibilityFixture, MainMenuLabelsAreButtonsWhosePressDoesWhatTheirClickDoes) {
    struct Case {
        std::string_view label;
        QString name;
        ScreenId opens;
    };
    const Case cases[] = {
        {"Label2", "Guitar Chords", ScreenId::ChordChart },
        {"Label3", "Scales",        ScreenId::ScaleViewer},
        {"Label4", "Tuner",         ScreenId::Tuner      },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Each pass opens the menu anew, because the press further down hides it in favour of the
        // chosen screen.
        Form& menu = open(ScreenId::MainMenu);
        auto& label = menu.control<Label>(c.label);
        EXPECT_EQ(of(label)->role(), QAccessible::Button);
        EXPECT_EQ(name(label), c.name);
        // The label's bounds are relative to the client area, so only their corner is mapped to
        // the screen; the size carries over unchanged.
        const QRect onScreen(menu.client().mapToGlobal(label.pixelBounds().topLeft()),
                             label.pixelBounds().size());
        EXPECT_EQ(of(label)->rect(), onScreen);
        EXPECT_EQ(of(label)->parent()->object(), &menu.client());
        press(label);
        EXPECT_TRUE(shell.screen(c.opens)->isVisible());
        EXPECT_FALSE(menu.isVisible());
        shell.navigator().hide(c.opens);
    }
    Form& menu = open(ScreenId::MainMenu);
    EXPECT_EQ(of(menu.control<Label>("Label1"))->role(), QAccessible::StaticText)
        << "the version line does nothing on a click";
    // The role follows from what the control does and not from its type: this Image is a Graphic,
    // while the tuner's string Images are Buttons.
    EXPECT_EQ(of(menu.control<Image>("Image1"))->role(), QAccessible::Graphic);
    press(menu.control<Label>("Label6"));
    // The counter is raised by the ending callback given to the shell, so 1 means that one press
    // asked for exactly one ending.
    EXPECT_EQ(endings, 1) << "Quit ends the program";
}

TEST_F(AccessibilityFixture, EveryWindowsDescriptionNamesItsScreenAndItsCaptionStays) {
    const std::map<ScreenId, QString> said{
        {ScreenId::MainMenu,    "Main menu"   },
        {ScreenId::ChordChart,  "Chord chart" },
        {ScreenId::Tuner,       "Tuner"       },
        {ScreenId::ScaleViewer, "Scale viewer"},
    };
    for (const auto& [id, screen] : said) {
        Form& form = open(id);
        EXPECT_EQ(description(form), screen);
        // All four windows share this caption, so the description is what tells a reader which
        // screen has opened.
        EXPECT_EQ(name(form), "Plektaro v1.0");
        EXPECT_EQ(form.windowTitle(), "Plektaro v1.0");
    }
}

TEST_F(AccessibilityFixture, ChordChartTellsTheChordOnViewAndAShapeChangedSince) {
    Form& chart = open(ScreenId::ChordChart);
    auto& diagram = chart.control<Frame>("Frame1");
    auto& tablature = chart.control<PictureBox>("Picture1");
    EXPECT_EQ(name(diagram), "Chord Chart");
    EXPECT_EQ(description(diagram), "No chord on view");
    EXPECT_EQ(labelOf(chart.control<ComboBox>("Combo4")), "Chords G - Power Chords");
    EXPECT_EQ(labelOf(chart.control<ComboBox>("Combo3")), "Chords C-F");
    EXPECT_EQ(name(chart.control<CheckBox>("Check1")), "Play low E open");
    EXPECT_EQ(name(chart.control<CheckBox>("Check6")), "Play high E open");
    EXPECT_TRUE(of(chart.control<Shape>("FINGER2"))->state().invisible)
        << "a marker parked outside the frame is not on view";

    auto& picker = chart.control<ComboBox>("Combo3");
    const int index = picker.findText("C Major");
    picker.setCurrentIndex(index);
    // Qt emits activated only for a user's choice and not for setCurrentIndex, so the test emits
    // it by hand to have the chord taken up.
    emit picker.activated(index);
    // Notes are the open string raised by its fret: A2 up 3 semitones is C3, D3 up 2 is E3, B3 up
    // 1 is C4. The diagram reads from low E to high E, the tablature from high E down, one string
    // to a line.
    EXPECT_EQ(description(diagram), "C Major: low E not played, A fret 3 (C3), D fret 2 (E3), "
                                    "G open (G3), B fret 1 (C4), high E open (E4)");
    EXPECT_EQ(description(tablature), "high E: open\nB: fret 1\nG: open\nD: fret 2\nA: fret 3\n"
                                      "low E: not played");
    EXPECT_EQ(name(chart.control<Label>("LOWE")), "low E: not played");
    auto& marker = chart.control<Shape>("FINGER2");
    // The marker that was invisible above is now in use, and its name tells the string and fret it
    // sits on.
    EXPECT_EQ(name(marker), "Finger on A, fret 3");
    EXPECT_FALSE(of(marker)->state().invisible);
    EXPECT_EQ(of(diagram)->role(), QAccessible::Grouping);
    EXPECT_TRUE(of(diagram)->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()))
        << "the diagram strums on a press as on a click";

    // Ticking low E by hand leaves a shape that is no longer C Major.
    chart.control<CheckBox>("Check1").click();
    // The first 28 characters end at the note's letter, just before its octave, so this checks the
    // changed opening and leaves the remaining strings aside.
    EXPECT_EQ(description(diagram).left(28), "Shape on view: low E open (E");

    // A typed name that matches nothing leaves the shape, and says so.
    chart.control<CheckBox>("Check1").click();
    // The click above has unticked low E again. The index emitted next still belongs to C Major
    // while the text matches no chord, so the diagram must not announce C Major on the strength of
    // the index.
    picker.setEditText("C Majr");
    emit picker.activated(index);
    EXPECT_TRUE(description(diagram).startsWith("Shape on view: low E not played, A fret 3"));
}

TEST_F(AccessibilityFixture, TunerStringsAreButtonsNamedByStringAndNoteThatPlayTheirString) {
    Form& tuner = open(ScreenId::Tuner);
    // The numbers run from the lowest string to the highest, so String 1 is E2 and String 6 is E4,
    // in the same order as Image1 to Image6.
    const QStringList standard{"String 1, E2", "String 2, A2", "String 3, D3",
                               "String 4, G3", "String 5, B3", "String 6, E4"};
    const QStringList images{"Image1", "Image2", "Image3", "Image4", "Image5", "Image6"};
    for (qsizetype i = 0; i < images.size(); ++i) {
        auto& string = tuner.control<Image>(images[i].toStdString());
        SCOPED_TRACE(images[i].toStdString());
        EXPECT_EQ(name(string), standard[i]);
        EXPECT_EQ(of(string)->role(), QAccessible::Button);
        EXPECT_FALSE(of(string)->state().invisible);
    }
    EXPECT_TRUE(of(tuner.control<Image>("Image8"))->state().invisible)
        << "the Drop D panel is hidden, and its strings with it";
    press(tuner.control<Image>("Image1"));
    press(tuner.control<Image>("Image6"));
    // Comparing the whole map also rules out a second play of either file and any play of a third
    // one.
    EXPECT_EQ(plays, (std::map<QString, int>{
                         {"ook.wav", 1},
                         {"hie.wav", 1}
    }));
}

TEST_F(AccessibilityFixture, TabFollowsTheScreensReadingOrder) {
    Form& chart = open(ScreenId::ChordChart);
    QStringList order;
    QWidget* w = &chart.control<Frame>("Frame1");
    // Collects nine stops. The step to the next widget comes after each append, so Frame1 itself
    // is tested first and would be missing from the list if Tab could not reach it.
    for (int i = 0; i < 9; ++i, w = w->nextInFocusChain()) {
        // Passes over what Tab would not stop at, and over unnamed widgets, which the expected
        // list could not name. Visibility is asked relative to the chart, so it does not depend on
        // the state of the window itself.
        while (!(w->focusPolicy() & Qt::TabFocus) || w->isWindow() || !w->isVisibleTo(&chart) ||
               w->objectName().isEmpty())
            w = w->nextInFocusChain();
        order.append(w->objectName());
    }
    EXPECT_EQ(order, (QStringList{"Frame1", "Check1", "Check2", "Check3", "Check4", "Check5",
                                  "Check6", "Combo4", "Combo3"}));
}

TEST_F(AccessibilityFixture, TheFocusMarkShowsForTheKeyboardAndNeverForAClick) {
    Form& chart = open(ScreenId::ChordChart);
    auto& diagram = chart.control<Frame>("Frame1");
    // A widget has the keyboard focus only while its window is active, so the focus checks below
    // have to wait for that.
    QApplication::setActiveWindow(&chart);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chart));
    const QImage untouched = diagram.grab().toImage();

    // The click goes to the native window, so the point, 5 pixels in from the diagram's lower left
    // corner, is mapped to the chart's coordinates first.
    QTest::mouseClick(chart.windowHandle(), Qt::LeftButton, {},
                      diagram.mapTo(&chart, diagram.rect().bottomLeft() + QPoint(5, -5)));
    // Without this, the unchanged picture could simply mean that the click had not given the
    // diagram any focus.
    ASSERT_TRUE(diagram.hasFocus());
    EXPECT_EQ(diagram.grab().toImage(), untouched) << "a click changes nothing a mouse user sees";

    // Focus has to leave the diagram first: setFocus on the widget that already has it sends no
    // new focus event, and the Tab reason would go unnoticed.
    chart.control<ComboBox>("Combo3").setFocus(Qt::MouseFocusReason);
    diagram.setFocus(Qt::TabFocusReason);
    EXPECT_NE(diagram.grab().toImage(), untouched) << "the keyboard's focus shows";
    chart.control<ComboBox>("Combo3").setFocus(Qt::TabFocusReason);
    EXPECT_EQ(diagram.grab().toImage(), untouched) << "and goes with the focus";
}

} // namespace
} // namespace plektaro::app
