#include <plektaro/tests/support/event_loop_wait.h>
#include <plektaro/tests/support/process_tree.h>
#include <plektaro/tests/support/services.h>
#include <plektaro/tests/ui/sponsor/engine_probes.h>
#include <plektaro/tests/ui/sponsor/loopback_server.h>
#include <plektaro/tests/ui/sponsor/panel_forms.h>

#include <plektaro/ui/sponsor/panel_engine_loader.h>
#include <plektaro/ui/sponsor/sponsor_panels.h>
#include <plektaro/ui/toolkit/layout.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include <array>
#include <map>
#include <memory>
#include <optional>

namespace plektaro::sponsor {

using namespace toolkit;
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

// A page that the meta refresh in its head sends to TO; it reports that it is still there.
const QByteArray Refreshes = R"html(<!DOCTYPE html><html><head>
<meta http-equiv="refresh" content="0; url=TO"></head><body><script>
setTimeout(function () { fetch('/after'); }, 700);
</script></body></html>)html";

// A page whose script clicks its own link to TO, as no user did; it reports that it is still
// there.
const QByteArray ClicksItsLink =
    R"html(<!DOCTYPE html><html><body><a id="out" href="TO">out</a><script>
document.getElementById('out').click();
setTimeout(function () { fetch('/after'); }, 700);
</script></body></html>)html";

// What a user can click on a page of the sponsor's site (a 361 x 123 panel): a link within the
// site, three ways elsewhere, and a button whose script follows a link elsewhere long after the
// click; one band of 24 pixels each.
const QByteArray Clickable = R"html(<!DOCTYPE html><html><head><style>
body { margin: 0; } a, button { display: block; box-sizing: border-box; width: 361px;
height: 24px; margin: 0; border: 0; padding: 0; }</style></head><body>
<a href="/plain">within the site</a>
<a href="TO?link">a link elsewhere</a>
<a href="TO?blank" target="_blank">a link elsewhere, in a new window</a>
<button onclick="window.open('TO?open')">a window elsewhere</button>
<button id="later">a link elsewhere, four seconds after the click</button>
<a id="late" href="TO?late" style="display: none">late</a>
<script>
document.getElementById('later').addEventListener('click', function () {
    fetch('/late-click');
    setTimeout(function () {
        document.getElementById('late').click();
        setTimeout(function () { fetch('/after'); }, 700);
    }, 4000);
});
</script>
</body></html>)html";

// A page of the sponsor's site that reaches for the program's resources (qrc:): the page
// interface and another script the engine holds there, then reports what it got. (No file:
// address: the engine itself never lets a web page load one, so no rule of the program's
// would be seen at work; the local pages are tried as pages, above.)
const QByteArray ReachesForTheProgramsScripts = R"html(<!DOCTYPE html><html><head>
<script src="qrc:///plektaro/sponsor.js"></script>
<script src="qrc:///qtwebchannel/qwebchannel.js"></script></head><body><script>
fetch('/reached?interface=' + typeof window.plektaro + '&channel=' + typeof QWebChannel);
</script></body></html>)html";

// A page of the sponsor's site (a 361 x 123 panel) whose script follows a hidden link elsewhere
// one second after a user's click: on an empty strip, or on a link within the site that the
// script keeps from being followed. It reports once it has clicked.
const QByteArray ClicksAHiddenLinkLater = R"html(<!DOCTYPE html><html><head><style>
body { margin: 0; } div, a { display: block; width: 361px; height: 60px; margin: 0; }
</style></head><body>
<div id="strip"></div>
<a id="within" href="/plain">within the site</a>
<a id="hidden" href="TO?hidden" style="display: none">hidden</a>
<script>
function later(event) {
    event.preventDefault();
    fetch('/user-clicked?' + event.currentTarget.id);
    setTimeout(function () {
        document.getElementById('hidden').click();
        fetch('/script-clicked');
    }, 1000);
}
document.getElementById('strip').addEventListener('click', later);
document.getElementById('within').addEventListener('click', later);
</script></body></html>)html";

// A page of the sponsor's site that opens a window elsewhere on every key press, and reports
// each. Escape is a key press of the user's, but no gesture that lets a page open a window.
const QByteArray OpensAWindowOnAKey = R"html(<!DOCTYPE html><html><body><script>
document.addEventListener('keydown', function (event) {
    var opened = window.open('TO?key');
    fetch('/key?' + event.key + '&opened=' + (opened ? 'yes' : 'no'));
});
</script></body></html>)html";

// Links of schemes that the desktop, not a browser, would open; each reports its click.
const QByteArray OtherSchemes = R"html(<!DOCTYPE html><html><head><style>
body { margin: 0; } a { display: block; width: 361px; height: 40px; }</style></head><body>
<a href="mailto:someone@example.com" onclick="fetch('/clicked?mailto')">mail</a>
<a href="ssh://127.0.0.1:22/" onclick="fetch('/clicked?ssh')">ssh</a>
<a href="smb://127.0.0.1/share" onclick="fetch('/clicked?smb')">smb</a>
</body></html>)html";

// A page of the sponsor's site that embeds from another site (FOREIGN) a frame, a style, a
// script, an image, a font, a fetch and a WebSocket, a frame of data: (no request: the
// navigation check alone stops it), and a script and an image from the sponsor's content server
// (CONTENT); it reports once all of it has come to an end.
const QByteArray Embeds = R"html(<!DOCTYPE html><html><head><script>
var dataFrame = 'none';
addEventListener('message', function (event) { dataFrame = event.data; });
</script>
<link rel="stylesheet" href="FOREIGN/style.css">
<style>@font-face { font-family: F; src: url(FOREIGN/font.woff); } p { font-family: F; }</style>
<script src="FOREIGN/script.js"></script>
<script src="CONTENT/script.js"></script></head><body>
<p>text</p>
<iframe src="FOREIGN/frame"></iframe>
<iframe src="data:text/html,<script>parent.postMessage('ran', '*')</script>"></iframe>
<img src="FOREIGN/image.png"><img src="CONTENT/image.png">
<script>
addEventListener('load', function () {
    var socket = new Promise(function (done) {
        try {
            var ws = new WebSocket('FOREIGN/socket'.replace('http:', 'ws:'));
            ws.onerror = ws.onclose = ws.onopen = done;
        } catch (e) { done(); }
    });
    var fetched = fetch('FOREIGN/fetch').catch(function () {});
    Promise.all([socket, fetched, document.fonts.ready]).then(function () {
        fetch('/embeds-done?content=' + typeof contentScript + '&frame=' + dataFrame);
    });
});
</script></body></html>)html";

QByteArray with(QByteArray page, const char* placeholder, const QString& value) {
    return page.replace(placeholder, value.toUtf8());
}

// Addresses as one readable text, for comparing and for failure messages.
std::string listed(const QList<QUrl>& urls) {
    QStringList texts;
    for (const QUrl& url : urls)
        texts.append(url.toString());
    return texts.join(' ').toStdString();
}
std::string listed(const QStringList& texts) {
    return texts.join(' ').toStdString();
}

// The engine, loaded once per test process as the program loads it. Its page folder is reached
// the way a packaged install may reach it, through a symbolic link, and both the link's path
// and the folder's hold spaces and letters outside ASCII: every notification test also shows
// that pages found so still reach the program. It holds the shipped pages and one more page that
// holds a frame from elsewhere. Two loopback servers stand for the sponsor's site and for
// another site.
struct Engine {
    LoopbackServer site;
    LoopbackServer foreign;
    LoopbackServer content; // the sponsor's content server
    QTemporaryDir root;
    QString pages;  // the folder as the program names it: through the link
    QString actual; // the folder itself, canonical
    PanelEngine* engine = nullptr;
    QString error;

    Engine() {
        foreign.serve("/page", "<!DOCTYPE html><p>Another site</p>");
        const QString elsewhere = foreign.url("/page");
        site.serve("/", "<!DOCTYPE html><p>The sponsor's site</p>");
        site.serve("/plain", "<!DOCTYPE html><p>A plain page</p>");
        site.serve("/marker", "<!DOCTYPE html><p>A marker</p>");
        site.serve("/intruder", Intruder);
        site.serve("/leaving", Leaving);
        site.serve("/go", GoesElsewhere);
        site.serve("/open", OpensAWindow);
        site.serve("/refresh", with(Refreshes, "TO", elsewhere));
        site.serve("/clicks", with(ClicksItsLink, "TO", elsewhere));
        site.serve("/clickable", with(Clickable, "TO", elsewhere));
        site.redirect("/redirect", elsewhere);
        site.serve("/hidden", with(ClicksAHiddenLinkLater, "TO", elsewhere));
        site.serve("/schemes", OtherSchemes);
        site.serve("/key", with(OpensAWindowOnAKey, "TO", elsewhere));
        const QString foreignRoot = foreign.url(QString()), contentRoot = content.url(QString());
        site.serve("/embeds", with(with(Embeds, "FOREIGN", foreignRoot), "CONTENT", contentRoot));
        content.serve("/script.js", "var contentScript = 1;", "text/javascript");
        QImage pixel(1, 1, QImage::Format_RGB32);
        pixel.fill(Qt::red);
        QByteArray png;
        QBuffer pngBuffer(&png);
        pixel.save(&pngBuffer, "PNG");
        content.serve("/image.png", png, "image/png");

        const QDir top(root.path());
        top.mkpath(QStringLiteral("Plektaro prefix \u00fc\u266a/share/plektaro"));
        top.mkpath(QStringLiteral("linked prefix \u00e9/share"));
        actual =
            QFileInfo(top.filePath(QStringLiteral("Plektaro prefix \u00fc\u266a/share/plektaro")))
                .canonicalFilePath();
        pages = top.filePath(QStringLiteral("linked prefix \u00e9/share/plektaro"));
        QFile::link(actual, pages);
        for (const char* page : {"index.htm", "test002.htm"})
            QFile::copy(QStringLiteral(PLEKTARO_TEST_PAGES "/") + page, actual + '/' + page);
        QFile framed(actual + "/framed.htm");
        framed.open(QIODevice::WriteOnly);
        framed.write("<!DOCTYPE html><body><iframe src=\"" + site.url("/intruder?frame").toUtf8() +
                     "\"></iframe></body>");
        framed.close();
        QFile outside(elsewhereFile());
        outside.open(QIODevice::WriteOnly);
        outside.write(Intruder);
        outside.close();
        site.serve("/local", ReachesForTheProgramsScripts);

        // The panels are told the sponsor's site and content server as the engine starts.
        setSponsorSiteAddress(site.url("/"));
        setSponsorContentOrigins({QUrl(contentRoot)});
        bool done = false;
        loadPanelEngine(QStringLiteral(PLEKTARO_TEST_PLUGIN), pages,
                        [this, &done](PanelEngine* loaded, const QString& why) {
                            engine = loaded;
                            error = why;
                            done = true;
                        });
        if (!waitFor([&] { return done; }, 60000))
            error = QStringLiteral("the engine did not load within a minute");
    }

    QString elsewhereFile() const { return QDir::cleanPath(actual + "/../plektaro-elsewhere.htm"); }
    // A shipped page's address as a panel shows it: in the folder's canonical form.
    QUrl shipped(const char* page) const {
        return QUrl::fromLocalFile(actual + '/' + QLatin1String(page));
    }
};

Engine& engine() {
    static Engine* once = new Engine; // lives until the process ends, like the program's
    return *once;
}

// Everything a panel reported.
struct Reports {
    int loads = 0, finishes = 0, dataNotices = 0, noticeOnes = 0, noticeTwos = 0;
    int notices() const { return dataNotices + noticeOnes + noticeTwos; }
};

struct EnginePanels : ::testing::Test {
    Engine* env = nullptr;
    std::vector<std::unique_ptr<Form>> forms;
    std::map<const WebPanel*, Reports> reports;
    QList<QUrl> openedOutside; // what went to the user's browser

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
        setSponsorSiteAddress(env->site.url("/"));
        setOutsideOpener([this](const QUrl& url) { openedOutside.append(url); });
    }
    void TearDown() override {
        forms.clear();
        setOutsideOpener(nullptr);
    }

    // A screen's window holding its two panels, sized and shown, with both first pages loaded.
    Form& open(ScreenId id) {
        forms.push_back(formWithPanels(id));
        Form& form = *forms.back();
        for (WebPanel* p : {&left(form), &right(form)}) {
            Reports& r = reports[p];
            QObject::connect(p, &WebPanel::pageFinished, [&r](bool ok) {
                r.loads += ok;
                ++r.finishes;
            });
            QObject::connect(p, &WebPanel::dataNotice, [&r] { ++r.dataNotices; });
            QObject::connect(p, &WebPanel::noticeOne, [&r] { ++r.noticeOnes; });
            QObject::connect(p, &WebPanel::noticeTwo, [&r] { ++r.noticeTwos; });
        }
        sizeSponsorPanels(form);
        form.show();
        EXPECT_TRUE(waitFor(
            [&] { return reports[&left(form)].loads > 0 && reports[&right(form)].loads > 0; },
            30000))
            << "both pages load";
        return form;
    }

    // Shows `address` in `panel` and waits until it has loaded.
    bool go(WebPanel& panel, const QString& address, const QUrl& expected, int timeoutMs = 20000) {
        const int before = reports[&panel].loads;
        panel.setAddress(address);
        return waitFor(
            [&] { return reports[&panel].loads > before && panel.pageUrl() == expected; },
            timeoutMs);
    }

    // Shows a page of the site that nothing else shows, and waits until it has loaded: a
    // positive end to whatever the panel was doing before. What a refused attempt may have
    // done shows in the PageTrail kept until then (markerless()). A navigation of the page
    // before that was still under way (a second click of a slow test's, say) may cut the
    // marker's load short: a fresh marker is then asked for.
    bool showMarker(WebPanel& panel) {
        for (int attempt = 0; attempt < 6; ++attempt) {
            const QString marker = env->site.url("/marker?" + QString::number(++markers));
            if (go(panel, marker, QUrl(marker), 10000))
                return true;
        }
        return false;
    }
    int markers = 0;
    // The addresses of `trail` without the markers.
    QStringList markerless(const PageTrail& trail) const {
        return trail.addresses(env->site.url("/marker?"));
    }

    // Shows `page` of the site and clicks at `at` like a user until the site has seen
    // `reported` (and then `alsoReported`, if any) and the navigation it led to has ended, then
    // shows the marker. Nothing went to the
    // user's browser nor to the other site, and the panel went from the page to the marker
    // without a stop.
    void clickLeadingNowhere(WebPanel& panel, const QUrl& page, QPoint at, const QString& reported,
                             const QString& alsoReported = {}) {
        LoopbackServer& site = env->site;
        ASSERT_TRUE(go(panel, page.toString(), page));
        site.forget();
        env->foreign.forget();
        openedOutside.clear();
        PageTrail trail(panel.view()->widget());
        const int finishes = reports[&panel].finishes;
        ASSERT_TRUE(clickUntil(panel, at, [&] { return !site.seen(reported).isEmpty(); }));
        if (!alsoReported.isEmpty()) {
            ASSERT_TRUE(waitFor([&] { return !site.seen(alsoReported).isEmpty(); }, 20000));
        }
        // The navigation that the click (or the script) started has ended, refused: else it
        // could still cut the marker's load short.
        ASSERT_TRUE(waitFor([&] { return reports[&panel].finishes > finishes; }, 20000));
        ASSERT_TRUE(showMarker(panel));
        EXPECT_EQ(listed(openedOutside), "") << "nothing goes to the user's browser";
        EXPECT_EQ(listed(env->foreign.requests()), "") << "the other site is never asked";
        for (const QString& address : markerless(trail))
            EXPECT_EQ(address, page.toString()) << listed(trail.events);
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
    for (const ScreenClient& s : ScreenClients) {
        SCOPED_TRACE(std::string(nameOf(s.id)));
        Form& form = open(s.id);
        EXPECT_EQ(left(form).pageUrl(), env->shipped("index.htm"));
        EXPECT_EQ(right(form).pageUrl(), env->shipped("test002.htm"));
        EXPECT_EQ(left(form).view()->widget().size(), QSize(361, 123));
        EXPECT_EQ(right(form).view()->widget().size(), QSize(321, 113));
    }
}

TEST_F(EnginePanels, BecomeASponsorOnTheChordChartsLeftPageReportsThatNoSponsorIsSet) {
    Form& form = open(ScreenId::ChordChart);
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
    Form& form = open(ScreenId::ChordChart);
    WebPanel& panel = right(form);
    const QUrl site(env->site.url("/"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ASSERT_TRUE(go(panel, text::toQString(RightPanelPage), env->shipped("test002.htm")));
        panel.setKeptAddress(QString());
        const int before = reports[&panel].*c.count;
        ASSERT_TRUE(clickUntil(panel, c.at, [&] { return reports[&panel].*c.count > before; }));
        EXPECT_TRUE(waitFor([&] { return panel.pageUrl() == site; }, 20000));
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(panel.address(), site.toString());
        EXPECT_EQ(!panel.keptAddress().isEmpty(), c.count == &Reports::noticeOnes);
    }
    EXPECT_FALSE(env->site.seen("/").isEmpty()) << "the site was asked for its page";
}

TEST_F(EnginePanels, AnotherTipOnTheMainScreensRightPageReloadsIt) {
    Form& form = open(ScreenId::MainMenu);
    WebPanel& panel = right(form);
    const int loads = reports[&panel].loads;
    ASSERT_TRUE(clickUntil(panel, AnotherTip, [&] { return reports[&panel].noticeTwos > 0; }));
    EXPECT_TRUE(waitFor([&] { return reports[&panel].loads > loads; }, 20000));
    EXPECT_EQ(panel.pageUrl(), env->shipped("test002.htm"));
    EXPECT_EQ(reports[&panel].noticeTwos, 1);
}

TEST_F(EnginePanels, PagesOutsideTheShippedSetReachNoHandler) {
    Form& form = open(ScreenId::ChordChart);
    WebPanel& panel = right(form);
    LoopbackServer& site = env->site;

    // A web page in the panel: no channel, and the interface does nothing.
    site.forget();
    ASSERT_TRUE(go(panel, site.url("/intruder?top"), QUrl(site.url("/intruder?top"))));
    ASSERT_TRUE(waitFor([&] { return !site.seen("/done?").isEmpty(); }, 20000));
    EXPECT_EQ(site.seen("/done?"), "/done?transport=no&parent=none&from=top");

    // A frame from elsewhere inside a shipped page: a shipped page reaches nothing outside the
    // page folder, so the frame is never even asked for (and would find no channel, nor a way
    // to its parent's, as above).
    site.forget();
    ASSERT_TRUE(go(panel, env->shipped("framed.htm").toString(QUrl::FullyEncoded),
                   env->shipped("framed.htm")));
    ASSERT_TRUE(showMarker(panel));
    EXPECT_EQ(site.seen("/intruder"), QString());

    // A web page that keeps trying while the panel goes back to a shipped page.
    ASSERT_TRUE(go(panel, site.url("/leaving"), QUrl(site.url("/leaving"))));
    ASSERT_TRUE(waitFor([&] { return !site.seen("/leaving-up").isEmpty(); }, 20000));
    ASSERT_TRUE(go(panel, text::toQString(RightPanelPage), env->shipped("test002.htm")));
    ASSERT_TRUE(waitFor([&] { return !site.seen("/left?used=").isEmpty(); }, 20000));
    EXPECT_EQ(site.seen("/left?used="), "/left?used=no");

    // A local page outside the page folder is not even shown. It holds the intruder, which would
    // report to the server once it ran; the panel then goes on to a shipped page, and only once
    // that has loaded (the engine has dealt with both requests) is the absence judged.
    const QUrl elsewhere = QUrl::fromLocalFile(env->elsewhereFile());
    QObject scope;
    QList<QUrl> finished;
    QObject::connect(&panel, &WebPanel::pageFinished, &scope,
                     [&] { finished.append(panel.pageUrl()); });
    site.forget();
    panel.setAddress(elsewhere.toString());
    EXPECT_NE(panel.pageUrl(), elsewhere);
    ASSERT_TRUE(go(panel, text::toQString(LeftPanelPage), env->shipped("index.htm")));
    EXPECT_FALSE(finished.contains(elsewhere));
    EXPECT_EQ(site.seen("/done?"), QString());

    EXPECT_EQ(noticesEverywhere(), 0);
}

TEST_F(EnginePanels, PanelsShowOnlyTheShippedPagesAndTheSponsorsSite) {
    // Who asks: the program (setting member 1); a page of the sponsor's site by a script that
    // moves it, by a refresh, by clicking its own link, or by opening a window, all without a
    // user; or the site's server, redirecting.
    enum class Who { Program, Script, Page, NewWindow };
    struct Case {
        Who who;
        QString target; // for Page: the page of the site that makes the attempt
        bool shown;
    };
    LoopbackServer& site = env->site;
    LoopbackServer& foreign = env->foreign;
    const QString plain = site.url("/plain");
    const QString elsewhere = foreign.url("/page");
    const QString ftp = "ftp://127.0.0.1:" + QString::number(site.port()) + "/";
    const std::array cases{
        Case{Who::Program,   plain,                                  true },
        Case{Who::Program,   text::toQString(RightPanelPage),        true },
        Case{Who::Program,   elsewhere,                              false},
        Case{Who::Program,   site.url("/redirect"),                  false},
        Case{Who::Program,   "file:///etc/passwd",                   false},
        Case{Who::Program,   "javascript:document.title='x'",        false},
        Case{Who::Program,   "data:text/html,<p>data</p>",           false},
        Case{Who::Program,   "about:blank",                          false},
        Case{Who::Program,   "qrc:///plektaro/sponsor.js",           false},
        Case{Who::Program,   "view-source:" + plain,                 false},
        Case{Who::Program,   ftp,                                    false},
        Case{Who::Script,    plain,                                  true },
        Case{Who::Script,    elsewhere,                              false},
        Case{Who::Script,    site.url("/redirect"),                  false},
        Case{Who::Script,    "file:///etc/passwd",                   false},
        Case{Who::Script,    env->shipped("test002.htm").toString(), false},
        Case{Who::Script,    "data:text/html,<p>data</p>",           false},
 // An empty page that Chromium opens without asking: the page blanking itself.
        Case{Who::Script,    "about:blank",                          true },
        Case{Who::Script,    ftp,                                    false},
        Case{Who::Page,      site.url("/refresh"),                   false},
        Case{Who::Page,      site.url("/clicks"),                    false},
        Case{Who::NewWindow, elsewhere,                              false},
    };
    Form& form = open(ScreenId::MainMenu);
    WebPanel& panel = left(form);
    // Each of Who in a trace, and the page of the site that sends a script or a new window on to
    // the target; the program and a page of the site set the address themselves.
    struct Asker {
        const char* name;
        const char* via;
    };
    constexpr std::array<Asker, 4> askers{
        {{"the program", nullptr},
         {"a script", "/go?to="},
         {"the page", nullptr},
         {"a window", "/open?to="}}
    };
    for (const Case& c : cases) {
        const Asker& asker = askers[size_t(c.who)];
        SCOPED_TRACE(c.target.toStdString() + " asked for by " + asker.name);
        const int windows = int(QApplication::topLevelWidgets().size());
        ASSERT_TRUE(go(panel, text::toQString(LeftPanelPage), env->shipped("index.htm")));
        site.forget();
        foreign.forget();
        openedOutside.clear();
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(c.target));
        const QUrl expected = c.target == text::toQString(RightPanelPage)
                                  ? env->shipped("test002.htm")
                                  : QUrl(c.who == Who::Page ? elsewhere : c.target);
        const int finishes = reports[&panel].finishes;
        PageTrail trail(panel.view()->widget());
        const QString via = asker.via ? site.url(asker.via + encoded) : c.target;
        panel.setAddress(via);
        // The attempt was made and came to its end: the page that made it says it is still
        // there, or the panel's load of the redirected address ended. An address the program
        // itself may not show is refused before the engine is asked: nothing starts.
        if (c.who != Who::Program) {
            ASSERT_TRUE(waitFor(
                [&] { return panel.pageUrl() == expected || !site.seen("/after").isEmpty(); },
                20000));
        } else if (c.shown) {
            ASSERT_TRUE(waitFor([&] { return panel.pageUrl() == expected; }, 20000));
        } else if (c.target == site.url("/redirect")) {
            ASSERT_TRUE(waitFor([&] { return reports[&panel].finishes > finishes; }, 20000));
        }
        // Then a page of the site: whatever the attempt led to has shown by the time it has.
        ASSERT_TRUE(showMarker(panel));
        QStringList shown{QUrl(via).toString()};
        if (c.who == Who::Program && !c.shown)
            shown.clear();
        else if (c.who == Who::Program)
            shown = {expected.toString()};
        else if (c.shown)
            shown.append(expected.toString());
        EXPECT_EQ(listed(markerless(trail)), listed(shown)) << listed(trail.events);
        EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windows) << "no new window";
        EXPECT_EQ(listed(foreign.requests()), "") << "the other site is never asked";
        EXPECT_EQ(listed(openedOutside), "") << "nothing goes to the user's browser";
    }
    EXPECT_EQ(site.seen("/after?opened=").toStdString(), "/after?opened=no");
}

TEST_F(EnginePanels, WhatTheUserClicksToAnotherSiteOpensInTheUsersBrowserAndThePanelStays) {
    struct Case {
        const char* what;
        QPoint at;           // on the page Clickable
        const char* outside; // the query of the address that goes out; none: the panel goes
    };
    const std::array cases{
        Case{"a link within the site",             {100, 12}, nullptr},
        Case{"a link elsewhere",                   {100, 36}, "link" },
        Case{"a link elsewhere, in a new window",  {100, 60}, "blank"},
        Case{"a button that opens a window there", {100, 84}, "open" },
    };
    Form& form = open(ScreenId::MainMenu);
    WebPanel& panel = left(form);
    const QUrl clickable(env->site.url("/clickable"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(go(panel, clickable.toString(), clickable));
        openedOutside.clear();
        env->foreign.forget();
        if (!c.outside) {
            const QUrl plain(env->site.url("/plain"));
            ASSERT_TRUE(clickUntil(panel, c.at, [&] { return panel.pageUrl() == plain; }));
            EXPECT_EQ(listed(openedOutside), "");
            continue;
        }
        const QUrl out(env->foreign.url("/page?") + c.outside);
        ASSERT_TRUE(clickUntil(panel, c.at, [&] { return !openedOutside.isEmpty(); }));
        for (const QUrl& opened : openedOutside) // a slow first click may have had a second
            EXPECT_EQ(opened, out);
        EXPECT_EQ(panel.pageUrl(), clickable) << "the panel stays";
        EXPECT_EQ(listed(env->foreign.requests()), "") << "the panel never asks the other site";
    }

    // A click counts for a moment only: a link that a script follows seconds later goes nowhere.
    ASSERT_TRUE(go(panel, clickable.toString(), clickable));
    openedOutside.clear();
    env->site.forget();
    ASSERT_TRUE(
        clickUntil(panel, {100, 108}, [&] { return !env->site.seen("/late-click").isEmpty(); }));
    ASSERT_TRUE(waitFor([&] { return !env->site.seen("/after").isEmpty(); }, 20000));
    EXPECT_EQ(listed(openedOutside), "");
    EXPECT_EQ(panel.pageUrl(), clickable);

    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), 1) << "no new window";
}

TEST_F(EnginePanels, ALinkThatAScriptClicksAfterTheUsersClickGoesNowhere) {
    struct Case {
        const char* what;
        QPoint at;
        const char* clicked;
    };
    const std::array cases{
        Case{"a click on an empty strip",         {100, 30}, "strip" },
        Case{"a click on a link within the site", {100, 90}, "within"},
    };
    Form& form = open(ScreenId::MainMenu);
    WebPanel& panel = left(form);
    const QUrl page(env->site.url("/hidden"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clickLeadingNowhere(panel, page, c.at, QStringLiteral("/user-clicked?") + c.clicked,
                            "/script-clicked");
    }
}

TEST_F(EnginePanels, AWindowThatAPageOpensOnAKeyPressThatIsNoGestureGoesNowhere) {
    Form& form = open(ScreenId::MainMenu);
    WebPanel& panel = left(form);
    LoopbackServer& site = env->site;
    const QUrl page(site.url("/key"));
    ASSERT_TRUE(go(panel, page.toString(), page));
    site.forget();
    openedOutside.clear();
    // The user's key press reaches the panel (its view counts it as the user's own), the page
    // reacts to it, and the engine alone knows that it was no gesture.
    QWidget& view = panel.view()->widget();
    QWidget* target = view.focusProxy() ? view.focusProxy() : &view;
    ASSERT_TRUE(waitFor(
        [&] {
            QTest::keyClick(target, Qt::Key_Escape);
            return !site.seen("/key?Escape").isEmpty();
        },
        20000));
    ASSERT_TRUE(showMarker(panel));
    EXPECT_EQ(listed(openedOutside), "");
    EXPECT_EQ(site.seen("/key?").toStdString(), "/key?Escape&opened=no");
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), 1) << "no new window";
}

TEST_F(EnginePanels, ALinkOfAnotherSchemeLaunchesNothing) {
    struct Case {
        const char* scheme;
        QPoint at;
    };
    const std::array cases{
        Case{"mailto", {100, 20} },
        Case{"ssh",    {100, 60} },
        Case{"smb",    {100, 100}},
    };
    UrlHandlerSpy handler;
    for (const Case& c : cases)
        QDesktopServices::setUrlHandler(c.scheme, &handler, "open");
    Form& form = open(ScreenId::MainMenu);
    WebPanel& panel = left(form);
    const QUrl page(env->site.url("/schemes"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        clickLeadingNowhere(panel, page, c.at, QStringLiteral("/clicked?") + c.scheme);
        EXPECT_EQ(listed(handler.opened), "") << "no program of the desktop is started";
    }
    for (const Case& c : cases)
        QDesktopServices::unsetUrlHandler(c.scheme);
}

TEST_F(EnginePanels, APageOfTheSponsorsSiteLoadsNothingFromAnotherSite) {
    Form& form = open(ScreenId::MainMenu);
    LoopbackServer& site = env->site;
    site.forget();
    env->foreign.forget();
    env->content.forget();
    const QUrl page(site.url("/embeds"));
    ASSERT_TRUE(go(left(form), page.toString(), page));
    ASSERT_TRUE(waitFor([&] { return !site.seen("/embeds-done?").isEmpty(); }, 20000));
    EXPECT_EQ(listed(env->foreign.requests()), "") << "the other site's log is empty";
    // The sponsor's content server is asked, and what it sends runs.
    EXPECT_EQ(site.seen("/embeds-done?").toStdString(), "/embeds-done?content=number&frame=none")
        << "the sponsor's content server's script ran; a frame of data: did not";
    EXPECT_FALSE(env->content.seen("/image.png").isEmpty());
}

TEST_F(EnginePanels, APageOfTheSponsorsSiteLoadsNoScriptOfTheProgram) {
    Form& form = open(ScreenId::MainMenu);
    LoopbackServer& site = env->site;
    site.forget();
    ASSERT_TRUE(go(left(form), site.url("/local"), QUrl(site.url("/local"))));
    ASSERT_TRUE(waitFor([&] { return !site.seen("/reached?").isEmpty(); }, 20000));
    EXPECT_EQ(site.seen("/reached?").toStdString(),
              "/reached?interface=undefined&channel=undefined");
}

// The renderer processes below this one. The engine forks them from its zygote process (the
// one without --no-zygote-sandbox, which is for helpers), and they keep its command line.
QByteArray commandLine(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
qint64 parentOf(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = file.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
}
QList<pid_t> renderers() {
    QList<pid_t> found;
    for (qint64 pid : test::processTree(getpid())) {
        const QByteArray parent = commandLine(parentOf(pid));
        if (parent.contains("--type=zygote") && !parent.contains("--no-zygote-sandbox"))
            found.append(pid_t(pid));
    }
    return found;
}

TEST_F(EnginePanels, APageFromTheWebNeverRunsInTheShippedPagesRenderer) {
    Form& form = open(ScreenId::MainMenu);
    // (A renderer of a site that an earlier test showed may still be on its way out.)
    ASSERT_TRUE(waitFor([] { return renderers().size() == 1; }, 20000))
        << "the two shipped pages share one renderer";
    const QList<pid_t> shippedOnly = renderers();
    const QUrl page(env->site.url("/plain"));
    ASSERT_TRUE(go(left(form), page.toString(), page));
    const QList<pid_t> both = renderers();
    EXPECT_EQ(both.size(), 2) << "the site's page has a renderer of its own";
    EXPECT_TRUE(both.contains(shippedOnly[0])) << "the shipped page's renderer goes on";
    ASSERT_TRUE(go(left(form), text::toQString(LeftPanelPage), env->shipped("index.htm")));
}

// Collects what goes to standard error through Qt while it lives.
struct WarningsSeen {
    static inline QStringList lines;
    QtMessageHandler previous;
    WarningsSeen() {
        lines.clear();
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { lines.append(text); });
    }
    ~WarningsSeen() { qInstallMessageHandler(previous); }
};

TEST_F(EnginePanels, AKilledRendererBringsThePanelsBackAndASecondEndSoonAfterLeavesThemEmpty) {
    Form& form = open(ScreenId::MainMenu);
    const std::array<WebPanel*, 2> panels{&left(form), &right(form)};
    const std::array<QUrl, 2> pages{env->shipped("index.htm"), env->shipped("test002.htm")};
    WarningsSeen warnings;

    QList<pid_t> killed = renderers();
    ASSERT_FALSE(killed.isEmpty());
    const std::array<int, 2> loads{reports[panels[0]].loads, reports[panels[1]].loads};
    for (pid_t pid : killed)
        kill(pid, SIGKILL);
    for (int i : {0, 1}) {
        EXPECT_TRUE(waitFor([&] { return reports[panels[i]].loads > loads[i]; }, 30000));
        EXPECT_EQ(panels[i]->pageUrl(), pages[i]);
        EXPECT_TRUE(panels[i]->view()->widget().isVisible());
    }
    EXPECT_EQ(listed(warnings.lines), "");
    // The pages work again: a notification reaches the program.
    ASSERT_TRUE(
        clickUntil(*panels[1], AnotherTip, [&] { return reports[panels[1]].noticeTwos > 0; }));

    // The clicks may have started a reload of the right page; let it finish, so that the second
    // end does not come in the middle of a navigation the engine then completes on its own.
    settle(1500);
    killed = renderers();
    ASSERT_FALSE(killed.isEmpty());
    const std::array<int, 2> loadsBeforeTheSecondEnd{reports[panels[0]].loads,
                                                     reports[panels[1]].loads};
    for (pid_t pid : killed)
        kill(pid, SIGKILL);
    // The panel gives up in the same turn as it learns of the end: once it is hidden and has
    // said why, a page shown again would already be on its way.
    ASSERT_TRUE(waitFor(
        [&] {
            return !warnings.lines.isEmpty() && !panels[0]->view()->widget().isVisible() &&
                   !panels[1]->view()->widget().isVisible();
        },
        30000));
    settle(1000);
    for (int i : {0, 1}) {
        EXPECT_EQ(reports[panels[i]].loads, loadsBeforeTheSecondEnd[i]) << "not shown again";
        EXPECT_FALSE(panels[i]->view()->widget().isVisible());
    }
    ASSERT_EQ(warnings.lines.size(), 1) << listed(warnings.lines);
    EXPECT_TRUE(warnings.lines[0].startsWith("Plektaro: sponsor panels stay empty: "));
}

} // namespace
} // namespace plektaro::sponsor
