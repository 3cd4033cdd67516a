#include "ui/sponsor/bridge_rules.h"
#include "ui/sponsor/page_address.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

namespace plektaro::ui {
namespace {

TEST(PageAddress, TheFixedAddressesMapToTheDataFolderAndOthersStandAsTheyAre) {
    const QString folder = "/opt/plektaro/share/plektaro";
    struct Case {
        const char* address;
        QUrl expected;
    };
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

TEST(PageAddress, PagesAndEngineAreFoundBesideTheProgram) {
    const QDir bin(QCoreApplication::applicationDirPath());
    EXPECT_EQ(programPageFolder(), QDir::cleanPath(bin.filePath("../share/plektaro")));
    EXPECT_EQ(enginePluginPath(),
              QDir::cleanPath(bin.filePath("../lib/plektaro/plektaro-webengine.so")));
}

// A page folder with two pages, a file beside it, and links out of it.
struct RulesFixture : ::testing::Test {
    QTemporaryDir root;
    QString pages, outside;

    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        QDir dir(root.path());
        ASSERT_TRUE(dir.mkpath("share/plektaro/sub"));
        pages = dir.filePath("share/plektaro");
        outside = dir.filePath("secret.htm");
        for (const QString& file : {pages + "/index.htm", pages + "/sub/deep.htm", outside}) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QFile::link(outside, pages + "/escape.htm"));
        ASSERT_TRUE(QFile::link(pages, dir.filePath("alias")));
    }
};

TEST_F(RulesFixture, OnlyExistingFilesInsideThePageFolderAreShippedPages) {
    struct Case {
        QString url;
        bool shipped;
        bool navigable;
    };
    const QString p = QUrl::fromLocalFile(pages).toString();
    const std::array cases{
        Case{p + "/index.htm",                                                 true,  true },
        Case{p + "/index.htm?x=1#top",                                         true,  true },
        Case{p + "/sub/deep.htm",                                              true,  true },
        Case{QUrl::fromLocalFile(root.path() + "/alias/index.htm").toString(), true,  true },
        Case{p + "/missing.htm",                                               false, false},
        Case{p,                                                                false, false}, // the folder itself
        Case{p + "/sub",                                                       false, false},
        Case{p + "/escape.htm",                                                false, false}, // a link to a file outside
        Case{p + "/../secret.htm",                                             false, false},
        Case{QUrl::fromLocalFile(outside).toString(),                          false, false},
        Case{"file://otherhost" + pages + "/index.htm",                        false, false},
        Case{"file:///etc/passwd",                                             false, false},
        Case{"http://127.0.0.1:8080/",                                         false, true },
        Case{"https://example.com/path?q=1",                                   false, true },
        Case{"HTTPS://EXAMPLE.COM/",                                           false, true },
        Case{"http:///nohost",                                                 false, false},
        Case{"javascript:plektaro.noticeOne()",                                false, false},
        Case{"data:text/html,<p>hi</p>",                                       false, false},
        Case{"about:blank",                                                    false, false},
        Case{"ftp://127.0.0.1/",                                               false, false},
        Case{"ws://127.0.0.1/",                                                false, false},
        Case{"qrc:///plektaro/sponsor.js",                                     false, false},
        Case{"view-source:https://example.com/",                               false, false},
        Case{"chrome://settings",                                              false, false},
        Case{"blob:http://127.0.0.1/1234",                                     false, false},
        Case{"",                                                               false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const QUrl url(c.url);
        EXPECT_EQ(isShippedPage(url, pages), c.shipped);
        EXPECT_EQ(mayNavigateTo(url, pages), c.navigable);
    }
}

TEST_F(RulesFixture, NoPageIsShippedWhenThePageFolderIsMissing) {
    const QString gone = root.path() + "/nowhere";
    EXPECT_FALSE(isShippedPage(QUrl::fromLocalFile(gone + "/index.htm"), gone));
    EXPECT_FALSE(isShippedPage(QUrl::fromLocalFile(pages + "/index.htm"), QString()));
}

} // namespace
} // namespace plektaro::ui
