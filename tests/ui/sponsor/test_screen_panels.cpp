#include "app/shell.h"
#include "ui/sponsor/sponsor_panels.h"
#include "ui/toolkit/layout.h"

#include <QCoreApplication>
#include <QEvent>

#include <QPointer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace plektaro::ui {
namespace {

const NavigationRow& mainScreenLabel(std::string_view label) {
    for (const NavigationRow& row : NavigationTable)
        if (row.screen == ScreenId::Startup && row.control == label)
            return row;
    throw std::logic_error("no such label");
}

WebPanel& panel(const Form& form, std::string_view name) {
    return form.control<WebPanel>(name);
}

TEST(ScreenPanels, EveryScreenIsCreatedWithItsTwoPanelsAndSizesThemWhenItLoads) {
    for (ScreenId id : AllScreens) {
        SCOPED_TRACE(std::string(nameOf(id)));
        std::unique_ptr<Form> form = app::makeScreen(id);
        for (const SponsorPanelRow& row : SponsorPanels) {
            if (row.screen != id)
                continue;
            EXPECT_EQ(panel(*form, row.name).place(),
                      (TwipsRect{row.left, row.top, row.width, row.height}));
            EXPECT_EQ(panel(*form, row.name).address(), toQString(row.page));
        }
        form->loadHandling();
        EXPECT_EQ(panel(*form, "Scriptlet2").width(), 5415);
        EXPECT_EQ(panel(*form, "Scriptlet2").height(), 1845);
        EXPECT_EQ(panel(*form, "Scriptlet1").width(), 4815);
        EXPECT_EQ(panel(*form, "Scriptlet1").height(), 1695);
    }
}

// Notes the width of a panel at the moment a window is shown.
struct WidthWhenShown : QObject {
    QPointer<WebPanel> panel;
    Twips width = -1;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && panel)
            width = panel->width();
        return false;
    }
};

TEST(ScreenPanels, ClosingTheScaleViewerSizesItsPanelsBeforeTheMainScreenShows) {
    app::Shell shell(app::makeScreen, [] {});
    shell.start();
    shell.navigator().perform(mainScreenLabel("Label3")); // "Scales": the main screen hides
    WidthWhenShown probe;
    probe.panel = &panel(*shell.screen(ScreenId::sclaes), "Scriptlet2");
    probe.panel->setWidth(100);
    shell.screen(ScreenId::Startup)->installEventFilter(&probe);
    shell.navigator().closeRequest(ScreenId::sclaes);
    EXPECT_EQ(probe.width, 5415);
}

TEST(ScreenPanels, TheChordChartClosedAndOpenedAgainIsBackOnItsFirstPages) {
    app::Shell shell(app::makeScreen, [] {});
    shell.start();
    const NavigationRow& chords = mainScreenLabel("Label2"); // "Guitar Chords"
    shell.navigator().perform(chords);
    panel(*shell.screen(ScreenId::Form1), "Scriptlet1").setAddress("https://example.com/");
    shell.navigator().closeRequest(ScreenId::Form1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell.navigator().perform(chords);
    EXPECT_EQ(panel(*shell.screen(ScreenId::Form1), "Scriptlet1").address(),
              toQString(RightPanelPage));
}

} // namespace
} // namespace plektaro::ui
