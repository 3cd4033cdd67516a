/*
 * Drives a Navigator against a host that only writes down what it is asked to do, and compares
 * that log and the loaded and visible state with the expected navigation. A test picks a row of
 * NavigationTable by screen and control name and performs it, or sends a close request, then reads
 * the ordered calls. The log grows from the navigator's start on, so a test that compares it whole
 * clears it first, unless the start itself is tested. Screens appear in it under the names nameOf
 * gives, such as Startup for MainMenu and Form1 for ChordChart.
 */
#include <plektaro/core/screens.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace plektaro {
namespace {

// Records every host call as "verb Screen" so tests can check the order of effects.
class RecordingHost : public ScreenHost {
public:
    std::vector<std::string> calls;

    void create(ScreenId id) override { record("create", id); }
    void loadHandling(ScreenId id) override { record("load", id); }
    void show(ScreenId id) override { record("show", id); }
    void hide(ScreenId id) override { record("hide", id); }
    void unloadHandling(ScreenId id) override { record("unload", id); }
    void destroy(ScreenId id) override { record("destroy", id); }
    void end() override { calls.emplace_back("end"); }

    // Matches whole entries, so "load Form1" does not also count "unload Form1".
    int count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

private:
    void record(const char* verb, ScreenId id) {
        calls.push_back(std::string(verb) + " " + std::string(nameOf(id)));
    }
};

// A navigator started on a recording host.
struct Session {
    RecordingHost host;
    // Must stay below host: members are built in this order and destroyed in reverse, so the
    // navigator has a live host for its whole life.
    Navigator nav{host};

    Session() { nav.start(); }
    void use(ScreenId screen, std::string_view control) {
        const auto row = findNavigation(screen, control);
        // A failed ASSERT returns from use only. That keeps an empty row from being dereferenced,
        // while the calling test carries on with the failure recorded.
        ASSERT_TRUE(row) << nameOf(screen) << "." << control;
        nav.perform(*row);
    }
    void expectOnlyVisible(ScreenId id) {
        // Both checks are needed: the count alone would accept one wrong screen, and visible(id)
        // alone would miss a second screen left on view.
        EXPECT_EQ(nav.screens().visibleCount(), 1);
        EXPECT_TRUE(nav.screens().visible(id)) << nameOf(id);
    }
};

// GoogleTest builds a new fixture object for each test, so each starts with its own host and a
// navigator whose log holds just the three start calls.
struct NavigationFixture : ::testing::Test, Session {};

TEST_F(NavigationFixture, StartLoadsAndShowsOnlyTheMainScreen) {
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"create Startup", "load Startup", "show Startup"}));
    for (ScreenId id : {ScreenId::ChordChart, ScreenId::Tuner, ScreenId::ScaleViewer})
        EXPECT_FALSE(nav.screens().loaded(id)) << nameOf(id);
    expectOnlyVisible(ScreenId::MainMenu);
}

// Every row that moves between screens, from the main screen and from a visible feature screen,
// leaves exactly one screen visible: the one its last Show names.
TEST_F(NavigationFixture, EveryMovingRowLeavesExactlyItsTargetVisible) {
    for (const NavigationRow& row : NavigationTable) {
        // An End row has no target screen; EndRowsStopEverythingWithoutUnloadHandling covers
        // those.
        if (row.steps[0].kind == StepKind::End)
            continue;
        SCOPED_TRACE(std::string(nameOf(row.screen)) + "." + std::string(row.control));
        // A new pair for each row, so screens loaded by one row cannot influence the next; the
        // fixture's own session is not used here.
        RecordingHost h;
        Navigator n{h};
        n.start();
        n.show(row.screen);
        // Showing a feature screen leaves the main one visible as well, so it is hidden to start
        // from a single screen. For a main-screen row that would leave nothing on view.
        if (row.screen != ScreenId::MainMenu)
            n.hide(ScreenId::MainMenu);
        n.perform(row);
        // The Show is either of the two steps: Label2 hides Startup first, so its target is in
        // steps[1], while Label3 shows first and has it in steps[0].
        const NavigationStep& shown =
            row.steps[0].kind == StepKind::Show ? row.steps[0] : row.steps[1];
        EXPECT_EQ(n.screens().visibleCount(), 1);
        EXPECT_TRUE(n.screens().visible(shown.screen));
        EXPECT_TRUE(n.screens().loaded(row.screen))
            << "a screen left through a menu is only hidden";
    }
}

TEST_F(NavigationFixture, HideFirstRowsLeaveNoScreenVisibleBetweenTheirSteps) {
    host.calls.clear();
    use(ScreenId::MainMenu, "Label2"); // "Guitar Chords" hides first
    // The create and load calls fall between the hide and the show, so whatever time they take
    // passes with nothing on view.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"hide Startup", "create Form1", "load Form1",
                                                    "show Form1"}));
    host.calls.clear();
    use(ScreenId::ChordChart, "bf"); // "Tuner" on the chord chart hides first too
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"hide Form1", "create Form2", "load Form2", "show Form2"}));
}

TEST_F(NavigationFixture, ShowFirstRowsLoadTheNewScreenWhileTheOldOneIsStillVisible) {
    host.calls.clear();
    use(ScreenId::MainMenu, "Label3"); // "Scales"
    EXPECT_EQ(host.calls, (std::vector<std::string>{"create sclaes", "load sclaes", "show sclaes",
                                                    "hide Startup"}));
}

TEST_F(NavigationFixture, ShowingAHiddenScreenNeverRunsItsLoadHandlingAgain) {
    use(ScreenId::MainMenu, "Label2");
    use(ScreenId::ChordChart, "btm");
    use(ScreenId::MainMenu, "Label2");
    // The log was not cleared, so the counts span both visits: the second one may add a show but
    // no create or load.
    EXPECT_EQ(host.count("load Form1"), 1);
    EXPECT_EQ(host.count("create Form1"), 1);
    expectOnlyVisible(ScreenId::ChordChart);
}

// Each screen runs its own unload handling first, then the main screen comes on view, then the
// closed screen goes; opened again, it is created and loaded afresh.
TEST(CloseRequest, OnAFeatureScreenRunsItsUnloadHandlingShowsTheMainScreenThenDestroysIt) {
    struct Case {
        ScreenId screen;
        std::string_view label; // on the main screen, opens it
    };
    for (const Case& c : {
             Case{ScreenId::ChordChart,  "Label2"},
             Case{ScreenId::Tuner,       "Label4"},
             Case{ScreenId::ScaleViewer, "Label3"}
    }) {
        const std::string name(nameOf(c.screen));
        SCOPED_TRACE(name);
        Session session;
        session.use(ScreenId::MainMenu, c.label);
        // Drops the first opening from the log, so the counts of 1 further down can only come from
        // the second opening.
        session.host.calls.clear();
        session.nav.closeRequest(c.screen);
        EXPECT_EQ(session.host.calls,
                  (std::vector<std::string>{"unload " + name, "show Startup", "destroy " + name}));
        EXPECT_FALSE(session.nav.screens().loaded(c.screen));
        session.expectOnlyVisible(ScreenId::MainMenu);

        session.use(ScreenId::MainMenu, c.label);
        EXPECT_EQ(session.host.count("create " + name), 1) << "a closed screen is created afresh";
        EXPECT_EQ(session.host.count("load " + name), 1);
    }
}

TEST_F(NavigationFixture, AllFourLoadedOnlyMainVisibleAfterATourThroughTheMenus) {
    // Goes from the main screen to the tuner, the chord chart, the scale viewer and back; no step
    // destroys a screen, so all stay loaded.
    use(ScreenId::MainMenu, "Label4");
    use(ScreenId::Tuner, "mnuChords");
    use(ScreenId::ChordChart, "dadvg");
    use(ScreenId::ScaleViewer, "mnuBAck");
    for (ScreenId id : AllScreens)
        EXPECT_TRUE(nav.screens().loaded(id)) << nameOf(id);
    expectOnlyVisible(ScreenId::MainMenu);
}

TEST_F(NavigationFixture, TunerFromChordChartThenBackLeavesTheChordChartLoadedAndHidden) {
    use(ScreenId::MainMenu, "Label2");
    use(ScreenId::ChordChart, "bf");
    expectOnlyVisible(ScreenId::Tuner);
    // Back leads to the main screen, not to the chord chart the tuner was opened from.
    use(ScreenId::Tuner, "btm");
    expectOnlyVisible(ScreenId::MainMenu);
    EXPECT_TRUE(nav.screens().loaded(ScreenId::ChordChart));
    EXPECT_FALSE(nav.screens().visible(ScreenId::ChordChart));
}

// End from every screen: no unload handling, no Show of the main screen on the way out, and
// nothing after it has any effect.
TEST(Navigation, EndRowsStopEverythingWithoutUnloadHandling) {
    for (const NavigationRow& row : NavigationTable) {
        if (row.steps[0].kind != StepKind::End)
            continue;
        SCOPED_TRACE(std::string(nameOf(row.screen)) + "." + std::string(row.control));
        RecordingHost host;
        Navigator nav{host};
        nav.start();
        // Loads every feature screen beforehand, so an End that unloaded or destroyed one of them
        // would leave an extra entry in the log.
        nav.show(ScreenId::ChordChart);
        nav.show(ScreenId::Tuner);
        nav.show(ScreenId::ScaleViewer);
        nav.hide(ScreenId::MainMenu);
        host.calls.clear();

        nav.perform(row);
        EXPECT_EQ(host.calls, std::vector<std::string>{"end"});
        EXPECT_TRUE(nav.ended());

        // Tries each way in after the end: a direct show, a close request for a loaded screen, and
        // a table row.
        nav.show(ScreenId::MainMenu);
        nav.closeRequest(ScreenId::ChordChart);
        nav.perform(*findNavigation(ScreenId::MainMenu, "Label2"));
        EXPECT_EQ(host.calls, std::vector<std::string>{"end"}) << "requests after End are ignored";
    }
}

TEST_F(NavigationFixture, ClosingTheMainScreenEndsTheProgram) {
    host.calls.clear();
    // The main screen takes the same unload and show steps as a feature screen, but the last call
    // is end where the others have destroy.
    nav.closeRequest(ScreenId::MainMenu);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"unload Startup", "show Startup", "end"}));
    EXPECT_TRUE(nav.ended());
}

TEST_F(NavigationFixture, CloseRequestForAScreenThatIsNotLoadedIsIgnored) {
    host.calls.clear();
    // The tuner was not opened in this session, so there is nothing to unload and the main screen
    // is not shown again either.
    nav.closeRequest(ScreenId::Tuner);
    EXPECT_TRUE(host.calls.empty());
}

TEST(NavigationTable, LookupIsScopedToTheScreen) {
    // Two screens have a control called btm, so a control name identifies a row only together with
    // its screen.
    EXPECT_TRUE(findNavigation(ScreenId::ChordChart, "btm"));
    EXPECT_TRUE(findNavigation(ScreenId::Tuner, "btm"));
    EXPECT_FALSE(findNavigation(ScreenId::ScaleViewer, "btm"));
    EXPECT_FALSE(findNavigation(ScreenId::MainMenu, "Label5"));
    EXPECT_FALSE(findNavigation(ScreenId::ChordChart, "mnuexit")) << "names are case-sensitive";
}

} // namespace
} // namespace plektaro
