#include "loopback_server.h"
#include "tests/support/event_loop_wait.h"
#include "tests/support/services.h"

#include "ui/sponsor/panel_engine_loader.h"
#include "ui/sponsor/sponsor_panels.h"
#include "ui/toolkit/layout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <map>
#include <memory>
#include <optional>

namespace plektaro::ui {
namespace {

// Where a user clicks on the shipped pages, in pixels from the panel's top left corner.
constexpr QPoint BecomeASponsor(300, 91); // index.htm
constexpr QPoint TheTip(100, 40);         // test002.htm
constexpr QPoint VisitOurSponsor(80, 90);
constexpr QPoint AnotherTip(226, 90);

bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
    return test::runEventsUntil(done, timeoutMs);
}

// Lets whatever is under way arrive.
void settle(int ms) {
    waitFor([] { return false; }, ms);
}

// A page from elsewhere that tries every way to the program it might have (the page interface,
// the event it sends, the channel, its parent's interface), then reports what it found.
const QByteArray Intruder = R"(<!DOCTYPE html><html><head>
<script src="qrc:///qtwebchannel/qwebchannel.js"></script>
<script src="qrc:///plektaro/sponsor.js"></script></head><body><p>elsewhere</p><script>
var transport = typeof qt !== 'undefined' && qt.webChannelTransport ? 'yes' : 'no';
var parentApi = 'none';
try { if (window.plektaro) { plektaro.dataNotice('x', 1); plektaro.noticeOne(); plektaro.noticeTwo(); } } catch (e) {}
['noticeOne', 'noticeTwo'].forEach(function (kind) {
    document.dispatchEvent(new CustomEvent('plektaro:notice',
                                           {detail: JSON.stringify({kind: kind, args: []})}));
});
try { if (transport === 'yes') new QWebChannel(qt.webChannelTransport, function (c) {
    c.objects.plektaro.noticeOne(); c.objects.plektaro.noticeTwo(); }); } catch (e) {}
try { if (parent !== window) { parent.plektaro.noticeOne(); parentApi = 'reached'; } } catch (e) { parentApi = 'blocked'; }
setTimeout(function () {
    fetch('/done?transport=' + transport + '&parent=' + parentApi + '&from=' + location.search.substring(1));
}, 300);
</script></body></html>)";

// A page from elsewhere that keeps trying the channel until it is gone, also while it goes.
const QByteArray Leaving = R"(<!DOCTYPE html><html><body><script>
var used = 'no';
function attempt() {
    if (typeof qt !== 'undefined' && qt.webChannelTransport) {
        used = 'yes';
        qt.webChannelTransport.send(JSON.stringify({type: 3, id: 0}));
    }
}
setInterval(attempt, 1);
addEventListener('pagehide', function () { attempt(); navigator.sendBeacon('/left?used=' + used); });
fetch('/leaving-up');
</script></body></html>)";

// Tries to send its panel to ?to=..., then reports that it is still there.
const QByteArray GoesElsewhere = R"(<!DOCTYPE html><html><body><script>
var to = decodeURIComponent(location.search.substring(4));
setTimeout(function () { fetch('/after'); }, 700);
location.href = to;
</script></body></html>)";

const QByteArray OpensAWindow = R"(<!DOCTYPE html><html><body><script>
var opened = window.open(decodeURIComponent(location.search.substring(4)));
fetch('/after?opened=' + (opened ? 'yes' : 'no'));
</script></body></html>)";

// The engine, loaded once per test process as the program loads it, on a page folder of its own:
// the shipped pages and one more page that holds a frame from elsewhere.
struct Engine {
    LoopbackServer server;
    QTemporaryDir pages;
    PanelEngine* engine = nullptr;
    QString error;

    Engine() {
        server.serve("/", "<!DOCTYPE html><p>The sponsor's site</p>");
        server.serve("/plain", "<!DOCTYPE html><p>A plain page</p>");
        server.serve("/intruder", Intruder);
        server.serve("/leaving", Leaving);
        server.serve("/go", GoesElsewhere);
        server.serve("/open", OpensAWindow);
        for (const char* page : {"index.htm", "test002.htm"})
            QFile::copy(QStringLiteral(PLEKTARO_TEST_PAGES "/") + page, pages.filePath(page));
        QFile framed(pages.filePath("framed.htm"));
        framed.open(QIODevice::WriteOnly);
        framed.write("<!DOCTYPE html><body><iframe src=\"" +
                     server.url("/intruder?frame").toUtf8() + "\"></iframe></body>");
        framed.close();
        QFile outside(QDir(pages.path()).filePath("../plektaro-elsewhere.htm"));
        outside.open(QIODevice::WriteOnly);
        outside.write(Intruder);
        outside.close();

        bool done = false;
        loadPanelEngine(QStringLiteral(PLEKTARO_TEST_PLUGIN), pages.path(),
                        [this, &done](PanelEngine* loaded, const QString& why) {
                            engine = loaded;
                            error = why;
                            done = true;
                        });
        if (!waitFor([&] { return done; }, 60000))
            error = QStringLiteral("the engine did not load within a minute");
    }

    QString elsewhereFile() const {
        return QDir::cleanPath(pages.filePath("../plektaro-elsewhere.htm"));
    }
    QUrl shipped(const char* page) const { return QUrl::fromLocalFile(pages.filePath(page)); }
};

Engine& engine() {
    static Engine* once = new Engine; // lives until the process ends, like the program's
    return *once;
}

// Everything a panel reported.
struct Reports {
    int loads = 0, dataNotices = 0, noticeOnes = 0, noticeTwos = 0;
    int notices() const { return dataNotices + noticeOnes + noticeTwos; }
};

struct ScreenSize {
    ScreenId id;
    TwipsRect client;
};
// clang-format off
constexpr std::array<ScreenSize, 4> Screens{{
    {ScreenId::Startup, {285,  990,  11070, 6690}},
    {ScreenId::Form1,   {1530, 585,  9285,  7815}},
    {ScreenId::Form2,   {1140, 1785, 9390,  5175}},
    {ScreenId::sclaes,  {1815, 1395, 9195,  5565}},
}};
// clang-format on

struct EnginePanels : ::testing::Test {
    Engine* env = nullptr;
    std::vector<std::unique_ptr<Form>> forms;
    std::map<const WebPanel*, Reports> reports;

    void SetUp() override {
        PLEKTARO_NEED_SERVICE(
            !qEnvironmentVariableIsEmpty("DISPLAY"),
            "needs an X display for the web engine (scripts/test.sh starts Xvfb)");
        PLEKTARO_NEED_SERVICE(geteuid() != 0 ||
                                  !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"),
                              "as root the engine starts only with QTWEBENGINE_DISABLE_SANDBOX=1 "
                              "(scripts/test.sh sets it)");
        env = &engine();
        ASSERT_NE(env->engine, nullptr) << env->error.toStdString();
        setSponsorSiteAddress(env->server.url("/"));
    }
    void TearDown() override { forms.clear(); }

    // A screen's window holding its two panels, sized and shown, with both first pages loaded.
    Form& open(ScreenId id) {
        for (const ScreenSize& s : Screens)
            if (s.id == id)
                forms.push_back(std::make_unique<Form>(FormSpec{nameOf(id), s.client, false}));
        Form& form = *forms.back();
        createSponsorPanels(form, id);
        for (WebPanel* p : {&left(form), &right(form)}) {
            Reports& r = reports[p];
            QObject::connect(p, &WebPanel::pageFinished, [&r](bool ok) { r.loads += ok; });
            QObject::connect(p, &WebPanel::dataNotice, [&r] { ++r.dataNotices; });
            QObject::connect(p, &WebPanel::noticeOne, [&r] { ++r.noticeOnes; });
            QObject::connect(p, &WebPanel::noticeTwo, [&r] { ++r.noticeTwos; });
        }
        SizeSponsorPanels(left(form), right(form));
        form.show();
        EXPECT_TRUE(waitFor(
            [&] { return reports[&left(form)].loads > 0 && reports[&right(form)].loads > 0; },
            30000))
            << "both pages load";
        return form;
    }
    static WebPanel& left(const Form& form) { return form.control<WebPanel>("Scriptlet2"); }
    static WebPanel& right(const Form& form) { return form.control<WebPanel>("Scriptlet1"); }

    // Shows `address` in `panel` and waits until it has loaded.
    bool go(WebPanel& panel, const QString& address, const QUrl& expected) {
        const int before = reports[&panel].loads;
        panel.setMember1(address);
        return waitFor(
            [&] { return reports[&panel].loads > before && panel.pageUrl() == expected; }, 20000);
    }

    // Clicks like a user until `happened`: the first clicks after a page loads may come before
    // the engine takes input.
    static bool clickUntil(WebPanel& panel, QPoint at, const std::function<bool()>& happened) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            QWidget& view = panel.view()->widget();
            QWidget* target = view.focusProxy() ? view.focusProxy() : &view;
            QTest::mouseClick(target, Qt::LeftButton, {}, at);
            if (waitFor(happened, 1000))
                return true;
        }
        return false;
    }

    int noticesEverywhere() const {
        int n = 0;
        for (const auto& [panel, r] : reports)
            n += r.notices();
        return n;
    }
};

TEST_F(EnginePanels, EveryScreensPanelsShowTheShippedPagesAtTheirSizes) {
    for (const ScreenSize& s : Screens) {
        SCOPED_TRACE(std::string(nameOf(s.id)));
        Form& form = open(s.id);
        EXPECT_EQ(left(form).pageUrl(), env->shipped("index.htm"));
        EXPECT_EQ(right(form).pageUrl(), env->shipped("test002.htm"));
        EXPECT_EQ(left(form).view()->widget().size(), QSize(361, 123));
        EXPECT_EQ(right(form).view()->widget().size(), QSize(321, 113));
    }
}

TEST_F(EnginePanels, BecomeASponsorOnTheChordChartsLeftPageReportsThatNoSponsorIsSet) {
    Form& form = open(ScreenId::Form1);
    std::optional<std::pair<QString, QString>> seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen = {box->windowTitle(), box->text()};
            EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
            EXPECT_EQ(box->buttons().size(), 1);
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start(20);
    ASSERT_TRUE(clickUntil(left(form), BecomeASponsor, [&] { return seen.has_value(); }));
    EXPECT_EQ(seen->first, "Plektaro");
    EXPECT_EQ(seen->second, "No current Sponsor Specified: Cannot connect to sponsor Website.");
    EXPECT_EQ(reports[&left(form)].noticeOnes, 1);
}

TEST_F(EnginePanels, EachNotificationOfTheChordChartsRightPageOpensTheSponsorSite) {
    struct Case {
        const char* action;
        QPoint at;
        int Reports::*count;
    };
    const std::array cases{
        Case{"the tip: DataNotice",          TheTip,          &Reports::dataNotices},
        Case{"Visit our sponsor: NoticeOne", VisitOurSponsor, &Reports::noticeOnes },
        Case{"Another tip: NoticeTwo",       AnotherTip,      &Reports::noticeTwos },
    };
    Form& form = open(ScreenId::Form1);
    WebPanel& panel = right(form);
    const QUrl site(env->server.url("/"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ASSERT_TRUE(go(panel, toQString(RightPanelPage), env->shipped("test002.htm")));
        panel.setMember0(QString());
        const int before = reports[&panel].*c.count;
        ASSERT_TRUE(clickUntil(panel, c.at, [&] { return reports[&panel].*c.count > before; }));
        EXPECT_TRUE(waitFor([&] { return panel.pageUrl() == site; }, 20000));
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(panel.member1(), site.toString());
        EXPECT_EQ(!panel.member0().isEmpty(), c.count == &Reports::noticeOnes);
    }
    EXPECT_FALSE(env->server.seen("/").isEmpty()) << "the site was asked for its page";
}

TEST_F(EnginePanels, AnotherTipOnTheMainScreensRightPageReloadsIt) {
    Form& form = open(ScreenId::Startup);
    WebPanel& panel = right(form);
    const int loads = reports[&panel].loads;
    ASSERT_TRUE(clickUntil(panel, AnotherTip, [&] { return reports[&panel].noticeTwos > 0; }));
    EXPECT_TRUE(waitFor([&] { return reports[&panel].loads > loads; }, 20000));
    EXPECT_EQ(panel.pageUrl(), env->shipped("test002.htm"));
    EXPECT_EQ(reports[&panel].noticeTwos, 1);
}

TEST_F(EnginePanels, PagesOutsideTheShippedSetReachNoHandler) {
    Form& form = open(ScreenId::Form1);
    WebPanel& panel = right(form);
    LoopbackServer& server = env->server;

    // A web page in the panel: no channel, and the interface does nothing.
    server.forget();
    ASSERT_TRUE(go(panel, server.url("/intruder?top"), QUrl(server.url("/intruder?top"))));
    ASSERT_TRUE(waitFor([&] { return !server.seen("/done?").isEmpty(); }, 20000));
    EXPECT_EQ(server.seen("/done?"), "/done?transport=no&parent=none&from=top");

    // A frame from elsewhere inside a shipped page: a shipped page reaches nothing outside the
    // page folder, so the frame is never even asked for (and would find no channel, nor a way
    // to its parent's, as above).
    server.forget();
    ASSERT_TRUE(go(panel, env->shipped("framed.htm").toString(), env->shipped("framed.htm")));
    settle(300);
    EXPECT_EQ(server.seen("/intruder"), QString());

    // A web page that keeps trying while the panel goes back to a shipped page.
    ASSERT_TRUE(go(panel, server.url("/leaving"), QUrl(server.url("/leaving"))));
    ASSERT_TRUE(waitFor([&] { return !server.seen("/leaving-up").isEmpty(); }, 20000));
    ASSERT_TRUE(go(panel, toQString(RightPanelPage), env->shipped("test002.htm")));
    settle(500); // whatever the old page sent has arrived by now
    EXPECT_EQ(server.seen("/left?used="), "/left?used=no");

    // A local page outside the page folder is not even shown. It holds the intruder, which would
    // report to the server once it ran; the panel then goes on to a shipped page, and only once
    // that has loaded (the engine has dealt with both requests) is the absence judged.
    const QUrl elsewhere = QUrl::fromLocalFile(env->elsewhereFile());
    QObject scope;
    QList<QUrl> finished;
    QObject::connect(&panel, &WebPanel::pageFinished, &scope,
                     [&] { finished.append(panel.pageUrl()); });
    server.forget();
    panel.setMember1(elsewhere.toString());
    EXPECT_NE(panel.pageUrl(), elsewhere);
    ASSERT_TRUE(go(panel, toQString(LeftPanelPage), env->shipped("index.htm")));
    EXPECT_FALSE(finished.contains(elsewhere));
    EXPECT_EQ(server.seen("/done?"), QString());

    EXPECT_EQ(noticesEverywhere(), 0);
}

TEST_F(EnginePanels, PanelsGoOnlyToShippedPagesAndWebAddresses) {
    enum class Who { Program, Page, NewWindow };
    struct Case {
        Who who;
        QString target;
        bool loads;
    };
    LoopbackServer& server = env->server;
    const QString plain = server.url("/plain");
    const std::array cases{
        Case{Who::Program,   plain,                                                     true },
        Case{Who::Program,   toQString(RightPanelPage),                                 true },
        Case{Who::Program,   "file:///etc/passwd",                                      false},
        Case{Who::Program,   "javascript:document.title='x'",                           false},
        Case{Who::Program,   "data:text/html,<p>data</p>",                              false},
        Case{Who::Program,   "about:blank",                                             false},
        Case{Who::Program,   "qrc:///plektaro/sponsor.js",                              false},
        Case{Who::Program,   "view-source:" + plain,                                    false},
        Case{Who::Program,   "ftp://127.0.0.1:" + QString::number(server.port()) + "/", false},
        Case{Who::Page,      plain,                                                     true },
        Case{Who::Page,      "file:///etc/passwd",                                      false},
        Case{Who::Page,      env->shipped("test002.htm").toString(),                    false},
        Case{Who::Page,      "data:text/html,<p>data</p>",                              false},
 // An empty page that Chromium opens without asking: the page blanking itself.
        Case{Who::Page,      "about:blank",                                             true },
        Case{Who::Page,      "ftp://127.0.0.1:" + QString::number(server.port()) + "/", false},
        Case{Who::NewWindow, server.url("/opened"),                                     false},
    };
    Form& form = open(ScreenId::Startup);
    WebPanel& panel = left(form);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString() +
                     (c.who == Who::Program ? " by the program" : " by the page"));
        const int windows = int(QApplication::topLevelWidgets().size());
        QString from; // the page that makes the attempt, if any
        if (c.who == Who::Page)
            from = server.url("/go?to=" + QString::fromLatin1(QUrl::toPercentEncoding(c.target)));
        if (c.who == Who::NewWindow)
            from = server.url("/open?to=" + QString::fromLatin1(QUrl::toPercentEncoding(c.target)));
        const QUrl expected =
            c.target == toQString(RightPanelPage) ? env->shipped("test002.htm") : QUrl(c.target);
        if (from.isEmpty()) {
            ASSERT_TRUE(go(panel, toQString(LeftPanelPage), env->shipped("index.htm")));
            if (c.loads) {
                EXPECT_TRUE(go(panel, c.target, expected));
            } else {
                panel.setMember1(c.target);
                settle(300);
                EXPECT_EQ(panel.pageUrl(), env->shipped("index.htm"));
            }
            continue;
        }
        ASSERT_TRUE(go(panel, toQString(LeftPanelPage), env->shipped("index.htm")));
        server.forget();
        panel.setMember1(from);
        const auto settled = [&] {
            return !server.seen("/after").isEmpty() || panel.pageUrl() == expected;
        };
        ASSERT_TRUE(waitFor(settled, 20000));
        EXPECT_EQ(panel.pageUrl() == expected, c.loads) << panel.pageUrl().toString().toStdString();
        EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windows) << "no new window";
    }
    EXPECT_EQ(server.seen("/after?opened="), "/after?opened=no");
    EXPECT_EQ(server.seen("/opened"), QString()) << "the window's page was never asked for";
}

} // namespace
} // namespace plektaro::ui
