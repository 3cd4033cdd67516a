/*
 * Checks where the sponsor panels lie, how sizing changes them, and what the notices from their
 * pages lead to. The layout tests build forms with panels and measure them directly. The notice
 * tests share a fixture that puts a fake engine behind the panels, waits for its views, and then
 * calls the panel's host as a page would. The fake views record addresses and reloads, so
 * navigation is checked without a real browser. Message boxes are modal and are therefore read and
 * closed by a timer while the notice is still being handled.
 */
#include <plektaro/tests/ui/sponsor/fake_engine.h>
#include <plektaro/tests/ui/sponsor/panel_forms.h>

#include <plektaro/ui/sponsor/sponsor_panels.h>
#include <plektaro/ui/toolkit/layout.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace plektaro::sponsor {

using namespace toolkit;
namespace {

// A loopback address, so even a real request would not leave this machine.
const std::string SiteForTests = "http://127.0.0.1:9/";

TEST(SponsorPanels, EachScreenGetsItsTwoPanelsAtTheirPlacesOnTheirFirstPages) {
    for (const SponsorPanelRow& row : SponsorPanels) {
        SCOPED_TRACE(std::string(nameOf(row.screen)) + " " + std::string(row.name));
        auto form = formWithPanels(row.screen);
        const auto& panel = form->control<WebPanel>(row.name);
        EXPECT_EQ(panel.place(), (TwipsRect{row.left, row.top, row.width, row.height}));
        EXPECT_EQ(panel.address(), text::toQString(row.page));
        EXPECT_EQ(panel.parentWidget(), &form->client());
    }
    auto startup = formWithPanels(ScreenId::MainMenu);
    // The loop above compares with the table's own values. These paths are written out, so a
    // change of the pages themselves shows up as well.
    EXPECT_EQ(left(*startup).address(), R"(C:\Program Files\Plektaro\index.htm)");
    EXPECT_EQ(right(*startup).address(), R"(C:\Program Files\Plektaro\test002.htm)");
}

TEST(SponsorPanels, SizingChangesOnlyWidthAndHeightAndTheLeftPanelLiesInFrontWhereTheyMeet) {
    struct Case {
        ScreenId screen;
        // In twips. An overlap of 255 means that the right panel starts 5415 - 255 = 5160 to the
        // right of the left one's edge; 0 means at least 5415.
        Twips overlap; // how far the sized left panel reaches over the right one
    };
    constexpr std::array cases{
        Case{ScreenId::MainMenu,    0  },
        Case{ScreenId::ChordChart,  255},
        Case{ScreenId::Tuner,       135},
        Case{ScreenId::ScaleViewer, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.screen)));
        auto form = formWithPanels(c.screen);
        const TwipsRect leftBefore = left(*form).place(), rightBefore = right(*form).place();
        sizeSponsorPanels(*form);
        EXPECT_EQ(left(*form).place(), (TwipsRect{leftBefore.left, leftBefore.top, 5415, 1845}));
        EXPECT_EQ(right(*form).place(), (TwipsRect{rightBefore.left, rightBefore.top, 4815, 1695}));
        // A gap between the panels gives a negative difference, which counts as no overlap.
        EXPECT_EQ(std::max(0, leftBefore.left + 5415 - rightBefore.left), c.overlap);

        form->show();
        if (c.overlap > 0) {
            // A point in the middle of the shared strip: for an overlap of 255 it lies 127 twips
            // inside the right panel, so both panels cover it and only stacking order decides
            // which is found.
            const QPoint shared =
                toPixels(Point{rightBefore.left + c.overlap / 2, rightBefore.top + 300});
            EXPECT_EQ(form->client().childAt(shared), &left(*form));
        }
    }
}

TEST(SponsorPanels, ThePartsBeyondTheClientAreaAreCutOffNotMovedOrShrunk) {
    for (ScreenId id : {ScreenId::ChordChart, ScreenId::Tuner, ScreenId::ScaleViewer}) {
        SCOPED_TRACE(std::string(nameOf(id)));
        auto form = formWithPanels(id);
        sizeSponsorPanels(*form);
        // visibleRegion is empty until the window is shown.
        form->show();
        const QRect client = form->client().rect();
        const WebPanel& r = right(*form);
        EXPECT_GT(r.geometry().right(), client.right()) << "reaches past the right edge";
        // The full width in twips, unlike the pixel rectangles around it: being cut off must not
        // change the panel's own size.
        EXPECT_EQ(r.width(), 4815);
        // visibleRegion is in the panel's own coordinates and leaves out what its parents clip, so
        // it is moved by the panel's position before it is compared with the client area.
        const QRect shown = r.visibleRegion().boundingRect().translated(r.pos());
        EXPECT_LE(shown.right(), client.right());
    }
}

// Reads the message box that `raise` opens, as the user would see it, and closes it. The box is
// modal: `raise` returns only once it is closed.
struct SeenMessage {
    QString caption, text;
    QMessageBox::Icon icon;
    int buttons;
    bool okButton;
};
// Returns nothing if no box was seen while `raise` ran. Should several open one after another, all
// that the timer meets are closed and the last one is returned.
std::optional<SeenMessage> closeNextMessage(const std::function<void()>& raise) {
    std::optional<SeenMessage> seen;
    // `raise` blocks while the box is open, but the box runs an event loop of its own. The timer
    // fires inside that loop, which is the only chance to read and close the box.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = SeenMessage{box->windowTitle(), box->text(), box->icon(), int(box->buttons().size()),
                           box->button(QMessageBox::Ok) != nullptr};
        // A box without an Ok button is rejected instead; left open, it would keep `raise` from
        // returning and hang the test.
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
    });
    poll.start(10);
    raise();
    return seen;
}

struct HandlerFixture : ::testing::Test {
    FakeEngine engine;
    std::unique_ptr<Form> form;

    // Brings a screen to the state in which notices can be raised: panels sized and shown, each
    // with a fake view that has received its first address. The wait is needed because raise()
    // reaches the host through that view.
    void open(ScreenId id) {
        setSponsorSiteAddress(QString::fromStdString(SiteForTests));
        form = formWithPanels(id);
        sizeSponsorPanels(*form);
        form->show();
        setPanelEngine(&engine);
        for (WebPanel* p : {&left(*form), &right(*form)})
            ASSERT_TRUE(
                QTest::qWaitFor([p] { return p->view() && !fakeView(*p).addresses.isEmpty(); }));
    }
    // The form goes first, while the engine behind its views still exists. The engine is a member
    // and dies after this body, so the pointer handed to the panels' side is cleared here.
    ~HandlerFixture() override {
        form.reset();
        setPanelEngine(nullptr);
    }
    enum class Notice { Data, One, Two };
    static void raise(WebPanel& panel, Notice notice) {
        PanelHost& host = fakeView(panel).host();
        switch (notice) {
        case Notice::Data:
            host.pageDataNotice("tip", 2);
            break;
        case Notice::One:
            host.pageNoticeOne();
            break;
        case Notice::Two:
            host.pageNoticeTwo();
            break;
        }
        // Runs work that the notice has left to the event loop, so that callers can check the
        // outcome as soon as raise() returns.
        QCoreApplication::processEvents();
    }
};

TEST_F(HandlerFixture, EveryNotificationOnTheChordChartsRightPanelOpensTheSponsorSite) {
    open(ScreenId::ChordChart);
    WebPanel& panel = right(*form);
    const QString site = QString::fromStdString(SiteForTests);
    for (Notice notice : {Notice::Data, Notice::One, Notice::Two, Notice::One}) {
        SCOPED_TRACE(int(notice));
        // Hidden and with a known kept address at the start of each round, so the panel's
        // reappearance must come from this notice, and a kept address left by an earlier
        // Notice::One cannot pass for a new one.
        panel.setVisible(false);
        panel.setKeptAddress("before");
        raise(panel, notice);
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(panel.address(), site);
        EXPECT_EQ(fakeView(panel).addresses.last(), site) << "the panel goes there";
        // All three kinds open the site, but only Notice::One also stores it as the kept address.
        EXPECT_EQ(panel.keptAddress(), notice == Notice::One ? site : QString("before"));
    }
    EXPECT_EQ(fakeView(panel).addresses.count(site), 4) << "the same address again each time";
}

TEST_F(HandlerFixture, DataNoticeOpensTheSiteWhateverItCarries) {
    open(ScreenId::ChordChart);
    WebPanel& panel = right(*form);
    for (const QVariant& value :
         {QVariant(), QVariant(42), QVariant("x"), QVariant(QVariantList{1, 2})}) {
        // Back to the first page, so each value has to bring about the change of address itself.
        panel.setAddress(RightPanelPage.data());
        fakeView(panel).host().pageDataNotice(QString(), value);
        QCoreApplication::processEvents();
        EXPECT_EQ(panel.address(), QString::fromStdString(SiteForTests));
    }
}

TEST_F(HandlerFixture, NoticeOneOnTheChordChartsLeftPanelReportsThatNoSponsorIsSetEachTime) {
    open(ScreenId::ChordChart);
    // Twice, because the message must not be limited to the first notice.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto seen = closeNextMessage([&] { raise(left(*form), Notice::One); });
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(seen->text, "No current Sponsor Specified: Cannot connect to sponsor Website.");
        EXPECT_EQ(seen->caption, "Plektaro");
        EXPECT_EQ(seen->icon, QMessageBox::NoIcon);
        EXPECT_EQ(seen->buttons, 1);
        EXPECT_TRUE(seen->okButton);
    }
    EXPECT_EQ(left(*form).address(), text::toQString(LeftPanelPage)) << "nothing else follows";
}

TEST_F(HandlerFixture, NoticeTwoOnTheMainScreensRightPanelHidesTheToolTipAndReloads) {
    open(ScreenId::MainMenu);
    WebPanel& panel = right(*form);
    // A tip must be showing beforehand, or its absence afterwards would prove nothing.
    QToolTip::showText(panel.mapToGlobal(QPoint(10, 10)), "Show another tip", &panel);
    ASSERT_TRUE(QToolTip::isVisible());
    raise(panel, Notice::Two);
    // The tip fades out within a fraction of a second; left alone it would stay for ten.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
    EXPECT_EQ(fakeView(panel).reloads, 1);
    EXPECT_EQ(panel.address(), text::toQString(RightPanelPage)) << "the same page, again";
}

TEST_F(HandlerFixture, EveryOtherNotificationIsIgnored) {
    // One combination of screen, side and notice that has an effect. A screen has 2 x 3 = 6
    // combinations; on the chord chart four are listed here, which leaves the left panel's Data
    // and Two to be checked as ignored.
    struct Handled {
        ScreenId screen;
        PanelSide side;
        Notice notice;
    };
    // The five that are handled, tested above.
    constexpr std::array handled{
        Handled{ScreenId::ChordChart, PanelSide::Right, Notice::Data},
        Handled{ScreenId::ChordChart, PanelSide::Right, Notice::One },
        Handled{ScreenId::ChordChart, PanelSide::Right, Notice::Two },
        Handled{ScreenId::ChordChart, PanelSide::Left,  Notice::One },
        Handled{ScreenId::MainMenu,   PanelSide::Right, Notice::Two },
    };
    for (const ScreenClient& s : ScreenClients) {
        open(s.id);
        for (PanelSide side : {PanelSide::Left, PanelSide::Right})
            for (Notice notice : {Notice::Data, Notice::One, Notice::Two}) {
                if (std::any_of(handled.begin(), handled.end(), [&](const Handled& h) {
                        return h.screen == s.id && h.side == side && h.notice == notice;
                    }))
                    continue;
                SCOPED_TRACE(std::string(nameOf(s.id)) +
                             (side == PanelSide::Left ? " left " : " right ") +
                             std::to_string(int(notice)));
                WebPanel& panel = side == PanelSide::Left ? left(*form) : right(*form);
                // Hidden first, so that a notice which wrongly shows the panel is caught.
                panel.setVisible(false);
                // The list already holds the first page, so the check is that it does not grow,
                // not that it is empty.
                const QStringList before = fakeView(panel).addresses;
                const auto seen = closeNextMessage([&] { raise(panel, notice); });
                EXPECT_FALSE(seen.has_value()) << "no message";
                // isVisibleTo asks whether the panel itself is hidden within the client area,
                // whatever the state of the window around it.
                EXPECT_FALSE(panel.isVisibleTo(&form->client()));
                EXPECT_EQ(fakeView(panel).addresses, before);
                EXPECT_EQ(fakeView(panel).reloads, 0);
                EXPECT_TRUE(panel.keptAddress().isEmpty());
                panel.setVisible(true);
            }
        // open() assigns the new form only after building it, so without this the old screen would
        // still exist while the next one is made.
        form.reset();
    }
}

TEST_F(HandlerFixture, AScreenMadeAfreshHasItsPanelsBackOnTheirFirstPages) {
    open(ScreenId::ChordChart);
    raise(right(*form), Notice::One);
    ASSERT_EQ(right(*form).address(), QString::fromStdString(SiteForTests));
    // Destroying the form takes the panels and their state along; the next open() has to start
    // from the table again.
    form.reset(); // the window closed
    open(ScreenId::ChordChart);
    EXPECT_EQ(right(*form).address(), text::toQString(RightPanelPage));
    // The whole history of the new view: the site was not visited on the way to the first page.
    EXPECT_EQ(fakeView(right(*form)).addresses, QStringList{text::toQString(RightPanelPage)});
    EXPECT_TRUE(right(*form).keptAddress().isEmpty());
}

} // namespace
} // namespace plektaro::sponsor
