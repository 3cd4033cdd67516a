/*
 * Checks at which moment the sponsor panels get their sizes and addresses while screens are
 * created, loaded, unloaded and reopened. Some tests drive a whole shell through its navigator,
 * another passes a bare form straight to the load and unload functions. Timing is made visible by
 * setting a panel to a known state before the step under test and reading it when a handler or a
 * show event runs.
 */
#include <plektaro/app/shell.h>
#include <plektaro/ui/sponsor/sponsor_panels.h>
#include <plektaro/ui/toolkit/layout.h>

#include <QCoreApplication>
#include <QEvent>

#include <QPointer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace plektaro::sponsor {

using namespace toolkit;
namespace {

// Both the screen and the control must match, since other screens may use the same label. The
// result refers into the table itself, and an unknown label throws, which fails the calling test.
const NavigationRow& mainScreenLabel(std::string_view label) {
    for (const NavigationRow& row : NavigationTable)
        if (row.screen == ScreenId::MainMenu && row.control == label)
            return row;
    throw std::logic_error("no such label");
}

WebPanel& panel(const Form& form, std::string_view name) {
    return form.control<WebPanel>(name);
}

TEST(ScreenPanels, EveryScreenIsCreatedWithItsTwoPanelsAndSizesThemWhenItLoads) {
    app::Shell shell(app::makeScreen, [] {});
    for (ScreenId id : AllScreens) {
        SCOPED_TRACE(std::string(nameOf(id)));
        shell.create(id);
        const Form* form = shell.screen(id);
        for (const SponsorPanelRow& row : SponsorPanels) {
            if (row.screen != id)
                continue;
            // The load handling has not run yet, so the place is still the one in the table row.
            EXPECT_EQ(panel(*form, row.name).place(),
                      (TwipsRect{row.left, row.top, row.width, row.height}));
            EXPECT_EQ(panel(*form, row.name).address(), text::toQString(row.page));
        }
        shell.loadHandling(id);
        // After loading, the sizes are the same on all screens, whatever the table row said.
        EXPECT_EQ(panel(*form, "Scriptlet2").width(), 5415);
        EXPECT_EQ(panel(*form, "Scriptlet2").height(), 1845);
        EXPECT_EQ(panel(*form, "Scriptlet1").width(), 4815);
        EXPECT_EQ(panel(*form, "Scriptlet1").height(), 1695);
    }
}

// A screen of nothing but its panels that notes the left one's width as its own load and unload
// handling start.
constexpr TwipsRect ProbeClient{0, 0, 11070, 7815}; // room for every screen's panels
struct WidthProbe : Form {
    explicit WidthProbe(ScreenId id)
        : Form(FormSpec{nameOf(id), ProbeClient, false}) {}
    // -1 stands for a handler that never ran, so a missed call fails the comparison.
    Twips atLoad = -1, atUnload = -1;
    void loadHandling() override { atLoad = panel(*this, LeftPanelName).width(); }
    void unloadHandling() override { atUnload = panel(*this, LeftPanelName).width(); }
};

TEST(ScreenPanels, TheShellSizesThemBeforeEveryScreensLoadHandlingAndTheScaleViewersUnload) {
    struct Case {
        ScreenId id;
        bool sizedOnUnload;
    };
    constexpr std::array cases{
        Case{ScreenId::MainMenu,    false},
        Case{ScreenId::ChordChart,  false},
        Case{ScreenId::Tuner,       false},
        Case{ScreenId::ScaleViewer, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.id)));
        WidthProbe screen(c.id);
        createSponsorPanels(screen, c.id);
        const Twips designWidth = panel(screen, LeftPanelName).width();
        app::runLoadHandling(screen, c.id);
        EXPECT_EQ(screen.atLoad, LeftPanelWidth);
        // Loading has just sized the panel. Without going back to the design width, the unload
        // check would find LeftPanelWidth on screens that do not size on unload, too.
        panel(screen, LeftPanelName).setWidth(designWidth);
        app::runUnloadHandling(screen, c.id);
        EXPECT_EQ(screen.atUnload, c.sizedOnUnload ? LeftPanelWidth : designWidth);
    }
}

// Notes the width of a panel at the moment a window is shown.
struct WidthWhenShown : QObject {
    // Turns null if the panel is destroyed before the window shows; width then stays -1 and the
    // test fails without touching a dead object.
    QPointer<WebPanel> panel;
    Twips width = -1;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && panel)
            width = panel->width();
        // False passes the event on, so the window shows as usual.
        return false;
    }
};

TEST(ScreenPanels, ClosingTheScaleViewerSizesItsPanelsBeforeTheMainScreenShows) {
    app::Shell shell(app::makeScreen, [] {});
    shell.start();
    shell.navigator().perform(mainScreenLabel("Label3")); // "Scales": the main screen hides
    // Declared after the shell, so it is destroyed first and Qt takes it off the main screen's
    // filters.
    WidthWhenShown probe;
    probe.panel = &panel(*shell.screen(ScreenId::ScaleViewer), "Scriptlet2");
    // Opening the screen may have sized the panel already; starting from 100, the expected 5415
    // can come only from the closing.
    probe.panel->setWidth(100);
    shell.screen(ScreenId::MainMenu)->installEventFilter(&probe);
    shell.navigator().closeRequest(ScreenId::ScaleViewer);
    EXPECT_EQ(probe.width, 5415);
}

TEST(ScreenPanels, TheChordChartClosedAndOpenedAgainIsBackOnItsFirstPages) {
    app::Shell shell(app::makeScreen, [] {});
    shell.start();
    const NavigationRow& chords = mainScreenLabel("Label2"); // "Guitar Chords"
    shell.navigator().perform(chords);
    panel(*shell.screen(ScreenId::ChordChart), "Scriptlet1").setAddress("https://example.com/");
    shell.navigator().closeRequest(ScreenId::ChordChart);
    // Deferred deletes wait for an event loop, which this test does not run. Sending them by hand
    // removes whatever the closing left to deleteLater before the chart is opened again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell.navigator().perform(chords);
    EXPECT_EQ(panel(*shell.screen(ScreenId::ChordChart), "Scriptlet1").address(),
              text::toQString(RightPanelPage));
}

} // namespace
} // namespace plektaro::sponsor
