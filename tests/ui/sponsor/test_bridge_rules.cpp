/*
 * Puts addresses through the rules that map, show, load and frame pages, and compares each verdict
 * with a table. A loop runs every row under SCOPED_TRACE, so a failure names the address that
 * caused it. Mapping an address is checked as text alone, against a folder that no test creates.
 * The rules for shipped pages instead run on real files and symbolic links, which RulesFixture
 * lays out in a temporary folder for each test that uses it. The tests start no web engine and no
 * server.
 */
#include <plektaro/interfaces/bridge_rules.h>
#include <plektaro/interfaces/page_address.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

namespace plektaro::sponsor {

namespace {

// The folder C:\Program Files\Plektaro is swapped for the data folder whatever the letter case and
// whichever slash is used, and the rest of the path is kept. An address outside it must come back
// as QUrl reads it, with no attempt to turn it into a local file.
TEST(PageAddress, TheFixedAddressesMapToTheDataFolderAndOthersStandAsTheyAre) {
    const QString folder = "/opt/plektaro/share/plektaro";
    struct Case {
        const char* address;
        QUrl expected;
    };
    // The row with two dots shows that steps upward are resolved after the swap: two steps up from
    // /opt/plektaro/share/plektaro give /opt/plektaro, hence /opt/plektaro/etc/passwd. Mapping
    // therefore does not confine an address to the folder; whether the result may be shown is for
    // mayShow to decide.
    const std::array cases{
        Case{R"(C:\Program Files\Plektaro\index.htm)",
             QUrl("file:///opt/plektaro/share/plektaro/index.htm")                                       },
        Case{R"(C:\Program Files\Plektaro\test002.htm)",
             QUrl("file:///opt/plektaro/share/plektaro/test002.htm")                                     },
        Case{R"(c:\program files\plektaro\index.htm)",
             QUrl("file:///opt/plektaro/share/plektaro/index.htm")                                       },
        Case{"C:/Program Files/Plektaro/test002.htm",
             QUrl("file:///opt/plektaro/share/plektaro/test002.htm")                                     },
        Case{R"(C:\Program Files\Plektaro\..\..\etc\passwd)",
             QUrl("file:///opt/plektaro/etc/passwd")                                                     },
        Case{"https://example.com/",                          QUrl("https://example.com/")               },
        Case{"file:///etc/passwd",                            QUrl("file:///etc/passwd")                 },
        Case{"javascript:alert(1)",                           QUrl("javascript:alert(1)")                },
        Case{R"(C:\Program Files\Other\index.htm)",           QUrl(R"(C:\Program Files\Other\index.htm)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(pageUrl(c.address, folder), c.expected);
    }
}

// Both paths hang on where the executable lies, not on the working directory: a program in
// /opt/x/bin looks in /opt/x/share/plektaro and /opt/x/lib/plektaro. cleanPath removes the ".."
// from the text alone, so neither place has to exist for this test. A QCoreApplication must exist
// by the time it runs.
TEST(PageAddress, PagesAndEngineAreFoundBesideTheProgram) {
    const QDir bin(QCoreApplication::applicationDirPath());
    EXPECT_EQ(programPageFolder(), QDir::cleanPath(bin.filePath("../share/plektaro")));
    EXPECT_EQ(enginePluginPath(),
              QDir::cleanPath(bin.filePath("../lib/plektaro/plektaro-webengine.so")));
}

// A page folder with two pages, a file beside it, and links out of it.
struct RulesFixture : ::testing::Test {
    // GoogleTest builds a new fixture for every TEST_F, and the folder is deleted with it, so no
    // test sees files left by another.
    QTemporaryDir root;
    // Absolute paths, empty until SetUp fills them. The folder has no slash at its end, so tests
    // append "/index.htm" and the like.
    QString pages, outside;

    // A failed ASSERT leaves SetUp at once and GoogleTest then skips the test body, so no rule is
    // judged against a half-built folder.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        QDir dir(root.path());
        ASSERT_TRUE(dir.mkpath("share/plektaro/sub"));
        pages = dir.filePath("share/plektaro");
        outside = dir.filePath("secret.htm");
        for (const QString& file : {pages + "/index.htm", pages + "/sub/deep.htm", outside}) {
            // Opening for writing is enough to create the page, which stays empty; the file closes
            // at the end of each turn.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // The link's own path lies in the page folder and its target exists, so only following the
        // link can reveal that the page is outside.
        ASSERT_TRUE(QFile::link(outside, pages + "/escape.htm"));
        // The opposite case: a path that looks foreign but leads to the page folder itself, so
        // pages reached through it must be accepted.
        ASSERT_TRUE(QFile::link(pages, dir.filePath("alias")));
    }
};

TEST_F(RulesFixture, PanelsShowTheFilesDirectlyInThePageFolderAndTheSponsorsSiteOnly) {
    // The port is written out because it is not the default for http: an address without one means
    // port 80 and so belongs to another site.
    const QUrl site("http://127.0.0.1:8080/");
    // What the rules make of an address: one of the shipped pages, a page of the sponsor's site,
    // another web address (a panel leaves it to the user's browser), or none of these.
    enum class Seen { Shipped, Site, OtherWeb, Refused };
    using enum Seen;
    struct Case {
        QString url;
        Seen seen;
    };
    const QString p = QUrl::fromLocalFile(pages).toString();
    const std::array cases{
        Case{p + "/index.htm",                                                 Shipped },
        Case{p + "/index.htm?x=1#top",                                         Shipped },
        Case{QUrl::fromLocalFile(root.path() + "/alias/index.htm").toString(), Shipped },
        Case{p + "/sub/deep.htm",                                              Refused }, // below the folder
        Case{p + "/missing.htm",                                               Refused },
        Case{p,                                                                Refused }, // the folder itself
        Case{p + "/sub",                                                       Refused },
        Case{p + "/escape.htm",                                                Refused }, // a link to a file outside
        Case{p + "/../secret.htm",                                             Refused },
        Case{QUrl::fromLocalFile(outside).toString(),                          Refused },
        Case{"file://otherhost" + pages + "/index.htm",                        Refused },
        Case{"file:///etc/passwd",                                             Refused },
        Case{"http://127.0.0.1:8080/",                                         Site    },
        Case{"http://127.0.0.1:8080/shop/item?id=3#top",                       Site    },
        Case{"HTTP://127.0.0.1:8080/x",                                        Site    },
        Case{"http://127.0.0.1:8081/",                                         OtherWeb}, // another port
        Case{"http://127.0.0.1/",                                              OtherWeb},
        Case{"https://127.0.0.1:8080/",                                        OtherWeb}, // another scheme
        Case{"http://localhost:8080/",                                         OtherWeb}, // another host
        Case{"https://example.com/path?q=1",                                   OtherWeb},
        Case{"http:///nohost",                                                 Refused },
        Case{"javascript:plektaro.noticeOne()",                                Refused },
        Case{"data:text/html,<p>hi</p>",                                       Refused },
        Case{"about:blank",                                                    Refused },
        Case{"ftp://127.0.0.1:8080/",                                          Refused },
        Case{"ws://127.0.0.1:8080/",                                           Refused },
        Case{"qrc:///plektaro/sponsor.js",                                     Refused },
        Case{"view-source:http://127.0.0.1:8080/",                             Refused },
        Case{"chrome://settings",                                              Refused },
        Case{"blob:http://127.0.0.1:8080/1234",                                Refused },
        Case{"",                                                               Refused },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const QUrl url(c.url);
        // One verdict fixes all three answers. Shipped gives true, true, false; Site gives false,
        // true, true; OtherWeb gives false, false, true; Refused gives false throughout. A new row
        // therefore needs only its verdict.
        EXPECT_EQ(isShippedPage(url, pages), c.seen == Shipped);
        EXPECT_EQ(mayShow(url, pages, site), c.seen == Shipped || c.seen == Site);
        EXPECT_EQ(isWebAddress(url), c.seen == Site || c.seen == OtherWeb);
    }
}

TEST(SponsorSite, APageIsOnTheSiteByItsSchemeHostAndPortWhereverDefaultPortsAreWrittenOrNot) {
    struct Case {
        const char* site;
        const char* url;
        bool on;
    };
    // A missing port counts as the scheme's default, so https without one equals :443 but not
    // :444. Hosts must match whole, ignoring case: shop.example.org.evil begins with the site's
    // host and a.shop.example.org ends with it, yet both are off the site. A site address with no
    // scheme or host has no pages at all.
    constexpr std::array cases{
        Case{"https://shop.example.org/", "https://shop.example.org:443/a", true },
        Case{"https://shop.example.org/", "https://SHOP.example.org/",      true },
        Case{"http://shop.example.org/",  "http://shop.example.org:80/",    true },
        Case{"http://shop.example.org/",  "https://shop.example.org/",      false},
        Case{"https://shop.example.org/", "https://example.org/",           false}, // a parent domain
        Case{"https://shop.example.org/", "https://a.shop.example.org/",    false}, // a subdomain
        Case{"https://shop.example.org/", "https://shop.example.org.evil/", false},
        Case{"https://shop.example.org/", "https://shop.example.org:444/",  false},
        Case{"not a site",                "https://shop.example.org/",      false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.site) + " " + c.url);
        // The page comes first and the site second, the reverse of the order in the table. Both
        // are QUrl, so the compiler would not notice a swap.
        EXPECT_EQ(isOnSponsorSite(QUrl(c.url), QUrl(c.site)), c.on);
    }
}

TEST_F(RulesFixture, APageLoadsOnlyFromTheSponsorsSiteAndContentServersAndFramesOnlyThose) {
    const QUrl site("https://shop.example.org/");
    // One server relies on its default port and the other names one, so rows can show that ports
    // count here too: 8443 and 9001 are both refused.
    const QList<QUrl> servers{QUrl("https://cdn.example.net"), QUrl("http://127.0.0.1:9000/")};
    struct Case {
        QString url;
        bool content; // what a page may load
        bool framed;  // what a frame may show
    };
    const QString shipped = QUrl::fromLocalFile(pages + "/index.htm").toString();
    // The two answers part in both directions. Sockets may be loaded from but not framed, while a
    // shipped page may be framed but is not content. A socket's scheme follows its server's: wss
    // goes with https and ws with http, so ws is allowed on port 9000 but not on the https site.
    const std::array cases{
        Case{"https://shop.example.org/style.css",   true,  true },
        Case{"https://shop.example.org:443/a.js",    true,  true },
        Case{"wss://shop.example.org/live",          true,  false}, // a socket, not a frame
        Case{"ws://shop.example.org/live",           false, false},
        Case{"http://shop.example.org/",             false, false}, // another scheme
        Case{"https://ads.shop.example.org/",        false, false},
        Case{"https://cdn.example.net/img.png",      true,  true },
        Case{"https://cdn.example.net:8443/img.png", false, false},
        Case{"http://127.0.0.1:9000/frame",          true,  true },
        Case{"ws://127.0.0.1:9000/",                 true,  false},
        Case{"http://127.0.0.1:9001/",               false, false},
        Case{"https://tracker.example.com/pixel",    false, false},
        Case{shipped,                                false, true },
        Case{"file:///etc/passwd",                   false, false},
        Case{"qrc:///plektaro/sponsor.js",           false, false},
        Case{"data:text/html,<p>x</p>",              false, false},
        Case{"about:blank",                          false, false},
        Case{"ftp://shop.example.org/",              false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        EXPECT_EQ(isSponsorContent(QUrl(c.url), site, servers), c.content);
        EXPECT_EQ(mayFrame(QUrl(c.url), pages, site, servers), c.framed);
    }
    // Without content servers only the site itself is left.
    EXPECT_FALSE(isSponsorContent(QUrl("https://cdn.example.net/img.png"), site, {}));
    EXPECT_TRUE(isSponsorContent(QUrl("https://shop.example.org/img.png"), site, {}));
}

TEST_F(RulesFixture, NoPageIsShippedWhenThePageFolderIsMissing) {
    const QString gone = root.path() + "/nowhere";
    // Qt gives an empty canonical path for anything that does not exist. Page and folder are both
    // missing here, so comparing two such paths without a check would find them equal and accept
    // the page.
    EXPECT_FALSE(isShippedPage(QUrl::fromLocalFile(gone + "/index.htm"), gone));
    // The page does exist this time, so the refusal can come only from the folder being empty.
    EXPECT_FALSE(isShippedPage(QUrl::fromLocalFile(pages + "/index.htm"), QString()));
}

} // namespace
} // namespace plektaro::sponsor
