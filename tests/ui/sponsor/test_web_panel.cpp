/*
 * Drives WebPanel against a fake engine to check when a panel gets its view and what passes
 * between the two. A panel made before an engine is set only holds its address and place;
 * setPanelEngine then starts the hand-over, which the event loop carries out one panel after
 * another. The tests therefore wait for views before they read the addresses, reloads and log
 * entries the fake records. Calls the other way go through the view's PanelHost, and their effects
 * are read after the event loop has run.
 */
#include <plektaro/tests/ui/sponsor/fake_engine.h>

#include <plektaro/ui/toolkit/form.h>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace plektaro::sponsor {

using namespace toolkit;
namespace {

struct WebPanelFixture : ::testing::Test {
    FakeEngine engine;
    Form form{
        {"TestForm", {0, 0, 9000, 7000}, false}
    };

    WebPanelFixture() { form.show(); }
    // Withdraws the engine while everything still stands: the members go after this body, first
    // form with the panels its client owns, then engine.
    ~WebPanelFixture() override { setPanelEngine(nullptr); }

    WebPanel& panel(const char* name, TwipsRect place, const QString& address) {
        auto* p = new WebPanel(&form.client());
        queueForPageView(*p);
        p->setObjectName(QString::fromLatin1(name));
        p->setPlace(place);
        p->setAddress(address);
        p->show();
        return *p;
    }
    // A view alone is not enough, as its page is shown in a later turn; a non-empty address list
    // means both steps are done.
    static void waitForViews(std::initializer_list<WebPanel*> panels) {
        for (WebPanel* p : panels)
            ASSERT_TRUE(
                QTest::qWaitFor([p] { return p->view() && !fakeView(*p).addresses.isEmpty(); }));
    }
};

TEST_F(WebPanelFixture, APanelKeepsItsStateBeforeTheEngineArrivesAndHandsItToItsView) {
    WebPanel& p = panel("Scriptlet1", {5880, 4680, 3000, 1845}, "first.htm");
    p.setWidth(4815);
    p.setHeight(1695);
    p.setKeptAddress("kept");
    p.setAddress("second.htm");
    p.reload(); // nothing on view yet: nothing to show again
    EXPECT_EQ(p.view(), nullptr);
    EXPECT_EQ(p.place(), (TwipsRect{5880, 4680, 4815, 1695}));
    // Twips become pixels at 15 to one: 5880 / 15 = 392, 4680 / 15 = 312, 4815 / 15 = 321 and 1695
    // / 15 = 113.
    EXPECT_EQ(p.geometry(), QRect(392, 312, 321, 113));

    setPanelEngine(&engine);
    waitForViews({&p});
    EXPECT_EQ(fakeView(p).addresses, QStringList{"second.htm"}) << "only the address it holds now";
    EXPECT_EQ(fakeView(p).reloads, 0);
    EXPECT_EQ(p.keptAddress(), "kept");
    EXPECT_EQ(fakeView(p).widget().geometry(), p.rect()) << "the view fills the panel";

    p.setWidth(3000);
    EXPECT_EQ(fakeView(p).widget().geometry(), p.rect()) << "and follows its size";
    p.setAddress("third.htm");
    p.reload();
    EXPECT_EQ(fakeView(p).addresses, (QStringList{"second.htm", "third.htm"}));
    EXPECT_EQ(fakeView(p).reloads, 1);
}

TEST_F(WebPanelFixture, PanelsGetTheirViewsOneAtATimeEachViewBeforeItsPage) {
    WebPanel& a = panel("A", {0, 0, 3000, 1845}, "a.htm");
    WebPanel& b = panel("B", {3000, 0, 3000, 1845}, "b.htm");
    setPanelEngine(&engine);
    QCoreApplication::processEvents(); // one turn: the first view, no page yet
    EXPECT_EQ(engine.log, QStringList{"create A"});
    waitForViews({&a, &b});
    WebPanel& c = panel("C", {6000, 0, 3000, 1845}, "c.htm"); // made once the engine is there
    waitForViews({&c});
    EXPECT_EQ(engine.log, (QStringList{"create A", "show a.htm", "create B", "show b.htm",
                                       "create C", "show c.htm"}));
}

TEST_F(WebPanelFixture, APanelThatGoesBeforeItsTurnIsSkipped) {
    auto* doomed = &panel("A", {0, 0, 3000, 1845}, "a.htm");
    WebPanel& kept = panel("B", {0, 0, 3000, 1845}, "b.htm");
    setPanelEngine(&engine);
    // No events run between setting the engine and this delete, so A is still waiting and not even
    // its creation may be logged.
    delete doomed;
    waitForViews({&kept});
    EXPECT_EQ(engine.log, (QStringList{"create B", "show b.htm"}));
}

TEST_F(WebPanelFixture, NotificationsArriveFromTheEventLoopNotFromInsideTheEngine) {
    WebPanel& p = panel("Scriptlet1", {0, 0, 3000, 1845}, "a.htm");
    setPanelEngine(&engine);
    waitForViews({&p});
    QSignalSpy data(&p, &WebPanel::dataNotice), one(&p, &WebPanel::noticeOne),
        two(&p, &WebPanel::noticeTwo);
    PanelHost& host = fakeView(p).host();
    host.pageDataNotice("tip", QVariant(3));
    host.pageNoticeOne();
    host.pageNoticeTwo();
    // The spies count each emission as it happens, so zero here shows that the three host calls
    // have only queued their signals.
    EXPECT_EQ(data.count() + one.count() + two.count(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(data.count(), 1);
    EXPECT_EQ(data.at(0).at(0).toString(), "tip");
    EXPECT_EQ(data.at(0).at(1).toInt(), 3);
    EXPECT_EQ(one.count(), 1);
    EXPECT_EQ(two.count(), 1);
}

TEST_F(WebPanelFixture, ANotificationOfAPanelThatHasGoneIsDropped) {
    auto* gone = &panel("Scriptlet1", {0, 0, 3000, 1845}, "a.htm");
    WebPanel& kept = panel("Scriptlet2", {3000, 0, 3000, 1845}, "b.htm");
    setPanelEngine(&engine);
    waitForViews({gone, &kept});
    fakeView(*gone).host().pageNoticeOne();
    delete gone;
    // A panel of the same name in its place (perhaps at its address) must not receive it.
    WebPanel& successor = panel("Scriptlet1", {0, 0, 3000, 1845}, "a.htm");
    QSignalSpy successorOne(&successor, &WebPanel::noticeOne), keptOne(&kept, &WebPanel::noticeOne);
    fakeView(kept).host().pageNoticeOne(); // raised after the gone panel's
    // Once the later notification is in, the earlier one has had its turn, so the successor's zero
    // count does not come from waiting too briefly.
    ASSERT_TRUE(QTest::qWaitFor([&] { return keptOne.count() > 0; })) << "the later one arrives";
    EXPECT_EQ(keptOne.count(), 1);
    EXPECT_EQ(successorOne.count(), 0) << "the gone panel's notification went nowhere";
}

TEST_F(WebPanelFixture, OnlyWebAddressesGoToTheUsersBrowser) {
    WebPanel& p = panel("Scriptlet1", {0, 0, 3000, 1845}, "a.htm");
    setPanelEngine(&engine);
    waitForViews({&p});
    QStringList opened;
    setOutsideOpener([&](const QUrl& url) { opened.append(url.toString()); });
    PanelHost& host = fakeView(p).host();
    for (const char* url : {"mailto:someone@example.com", "ssh://127.0.0.1/", "smb://server/share",
                            "file:///etc/passwd", "javascript:void(0)", "http:///nohost",
                            "https://example.com/shop", "http://127.0.0.1:8080/a"})
        host.pageOpensOutside(QUrl(QString::fromLatin1(url)));
    QCoreApplication::processEvents();
    // The opener captures the local list by reference, so it is taken out before that list goes
    // out of scope.
    setOutsideOpener(nullptr);
    EXPECT_EQ(opened, QStringList({"https://example.com/shop", "http://127.0.0.1:8080/a"}));
}

} // namespace
} // namespace plektaro::sponsor
