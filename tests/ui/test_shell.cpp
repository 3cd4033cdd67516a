/*
 * Runs app::Shell with the real screens and checks which window is visible, which exist, and how
 * often each was loaded and unloaded. The fixture hands the shell a factory that wraps each screen
 * in Counted, which notes a call in a shared map and then lets the screen do its own handling.
 * Tests navigate by emitting label clicks on the main menu and triggering menu items on the other
 * screens. Closed windows may linger until Qt's deferred deletes are sent, so some tests send them
 * explicitly.
 */
#include <plektaro/app/shell.h>
#include <plektaro/ui/chord_chart/chord_chart.h>
#include <plektaro/ui/main_menu/main_menu.h>
#include <plektaro/ui/scale_viewer/scale_viewer.h>
#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/tuner/tuner.h>

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace plektaro::app {
namespace {

// The real screens, with their load and unload handling counted.
template <class Screen> class Counted : public Screen {
public:
    // The first two arguments are for counting; the rest go on to the screen's own constructor,
    // and there are none for the main menu.
    template <class... Players>
    Counted(std::map<std::string, int>& counts, std::string name, Players&&... players)
        : Screen(std::forward<Players>(players)...)
        , counts_(counts)
        , name_(std::move(name)) {}
    void loadHandling() override {
        ++counts_["load " + name_];
        Screen::loadHandling();
    }
    void unloadHandling() override {
        ++counts_["unload " + name_];
        Screen::unloadHandling();
    }

private:
    // Refers to the fixture's map, which therefore has to outlive every screen.
    std::map<std::string, int>& counts_;
    std::string name_;
};

struct ShellFixture : ::testing::Test {
    // Declared before shell, so it is destroyed after it and the screens never count into a dead
    // map.
    std::map<std::string, int> counts;
    // A count rather than a flag, so that ending twice would show.
    int endings = 0;
    // The lambda may use Sound and Choices although they are declared below, because default
    // member initializers see the complete class.
    Shell shell{
        [this](ScreenId id, Sound sound, Choices choices) { return counted(id, sound, choices); },
        [this] { ++endings; }};

    using Sound = std::shared_ptr<audio::SoundOutput>;
    using Choices = std::shared_ptr<preferences::Preferences>;

    std::unique_ptr<toolkit::Form> counted(ScreenId id, const Sound& sound,
                                           const Choices& choices) {
        const std::string name(nameOf(id));
        switch (id) {
        case ScreenId::MainMenu:
            return std::make_unique<Counted<screens::MainMenu>>(counts, name);
        case ScreenId::ChordChart:
            return std::make_unique<Counted<screens::ChordChart>>(
                counts, name, sound::synthPhrasePlayers(sound), choices);
        case ScreenId::Tuner:
            return std::make_unique<Counted<screens::Tuner>>(counts, name,
                                                             sound::wavFilePlayers(sound), choices);
        case ScreenId::ScaleViewer:
            return std::make_unique<Counted<screens::ScaleViewer>>(
                counts, name, sound::synthPhrasePlayers(sound), choices);
        }
        // Reached only by a value outside the four cases above.
        return nullptr;
    }

    void SetUp() override { shell.start(); }
    void TearDown() override {
        // Windows still waiting for deletion go now, while the counts they refer to exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void click(std::string_view label) {
        // Emitting the signal needs no visible window, but the main screen must still exist:
        // screen() returns null once the program has ended.
        emit shell.screen(ScreenId::MainMenu)->control<toolkit::Label>(label).clicked();
    }
    void choose(ScreenId id, std::string_view item) {
        QAction* action = shell.screen(id)->menuItem(item);
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }
    void expectOnlyVisible(ScreenId visible) {
        for (ScreenId id : AllScreens) {
            toolkit::Form* form = shell.screen(id);
            // A screen not created yet is null and counts as not visible.
            EXPECT_EQ(form && form->isVisible(), id == visible) << nameOf(id);
        }
    }
};

TEST_F(ShellFixture, StartsWithOnlyTheMainScreenCreatedAndShown) {
    expectOnlyVisible(ScreenId::MainMenu);
    EXPECT_EQ(shell.screen(ScreenId::ChordChart), nullptr);
    EXPECT_EQ(counts["load Startup"], 1);
    EXPECT_EQ(shell.screen(ScreenId::MainMenu)->control<toolkit::Timer>("Timer1").interval(), 5);
}

TEST_F(ShellFixture, EveryNavigationItemMovesBetweenRealWindows) {
    click("Label2");
    expectOnlyVisible(ScreenId::ChordChart);
    choose(ScreenId::ChordChart, "bf");
    expectOnlyVisible(ScreenId::Tuner);
    choose(ScreenId::Tuner, "scales");
    expectOnlyVisible(ScreenId::ScaleViewer);
    choose(ScreenId::ScaleViewer, "mnbuCHords");
    expectOnlyVisible(ScreenId::ChordChart);
    // All three other windows exist by now, so this second round would raise a load count above 1
    // if showing a window loaded it again.
    choose(ScreenId::ChordChart, "dadvg");
    choose(ScreenId::ScaleViewer, "sgd");
    choose(ScreenId::Tuner, "mnuChords");
    choose(ScreenId::ChordChart, "btm");
    expectOnlyVisible(ScreenId::MainMenu);
    for (const char* screen : {"load Form1", "load Form2", "load sclaes"})
        EXPECT_EQ(counts[screen], 1) << screen << ": hidden screens are never loaded again";
}

TEST_F(ShellFixture, HidingKeepsAWindowAndClosingDestroysIt) {
    click("Label4");
    toolkit::Form* tuner = shell.screen(ScreenId::Tuner);
    choose(ScreenId::Tuner, "btm");
    click("Label4");
    EXPECT_EQ(shell.screen(ScreenId::Tuner), tuner) << "the same window, shown again";

    // Closing runs the unload handling and brings the main menu back at once, but the window
    // itself is destroyed only by the deferred delete.
    tuner->close();
    expectOnlyVisible(ScreenId::MainMenu);
    EXPECT_EQ(counts["unload Form2"], 1);
    // From here on `tuner` points to a destroyed window and must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shell.screen(ScreenId::Tuner), nullptr);

    click("Label4");
    EXPECT_EQ(counts["load Form2"], 2) << "a closed screen is created afresh";
    expectOnlyVisible(ScreenId::Tuner);
}

TEST_F(ShellFixture, ExitItemsEndTheProgramWithoutAnyUnloadHandling) {
    for (const auto& [screen, label, exitItem] : {
             std::tuple{ScreenId::ChordChart,  "Label2", "mnuExit"},
             std::tuple{ScreenId::Tuner,       "Label4", "exndite"},
             std::tuple{ScreenId::ScaleViewer, "Label3", "mnuENd" }
    }) {
        SCOPED_TRACE(exitItem);
        int ended = 0;
        // Exiting takes every window of a shell with it, so each row gets a fresh one. Its screens
        // still count into the fixture's map.
        Shell s{
            [&](ScreenId id, Sound sound, Choices choices) { return counted(id, sound, choices); },
            [&] { ++ended; }};
        s.start();
        emit s.screen(ScreenId::MainMenu)->control<toolkit::Label>(label).clicked();
        s.screen(screen)->menuItem(exitItem)->trigger();
        EXPECT_EQ(ended, 1);
        // Checked before any deferred delete is sent: the shell has to give up its screens as soon
        // as the exit item triggers.
        for (ScreenId id : AllScreens)
            EXPECT_EQ(s.screen(id), nullptr) << "every window goes";
        // Keys never written read as 0, and counts only grow, so a sum of 0 means none of the four
        // was unloaded.
        EXPECT_EQ(counts["unload Form1"] + counts["unload Form2"] + counts["unload sclaes"] +
                      counts["unload Startup"],
                  0);
        // Sent inside the loop, while this round's shell and `ended` are still alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ShellFixture, QuitEndsTheProgramEvenWhileTheTitleIsStillSliding) {
    // Comes straight after start, without waiting for the ticks the title needs to arrive.
    click("Label6");
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(shell.screen(ScreenId::MainMenu), nullptr);
}

TEST_F(ShellFixture, ClosingTheMainScreenEndsTheProgramCleanly) {
    shell.screen(ScreenId::MainMenu)->close();
    // Unlike the exit items, closing the window does run its unload handling, and the program must
    // still end exactly once.
    EXPECT_EQ(counts["unload Startup"], 1);
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(shell.screen(ScreenId::MainMenu), nullptr);
}

} // namespace
} // namespace plektaro::app
