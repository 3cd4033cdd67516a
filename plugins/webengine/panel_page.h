#pragma once

#include <plektaro/interfaces/panel_engine.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <functional>

class QWebEngineView;

namespace plektaro::webengine {

// The script world of the program's channel and its relay: no page script runs there.
inline constexpr quint32 RelayWorld = 1; // QWebEngineScript::ApplicationWorld

// Qt's channel client and the relay (bridge_relay.js), for the main frame of every page, in the
// relay's world. Each page holds it, and so does the panels' profile: the engine gives a page's
// own scripts only to the first document of each of its frames in a renderer (a same-site
// navigation may start a new frame there), and the profile's not to a renderer that starts
// again after one ended. Where both arrive, the relay runs once.
QWebEngineScript relayScript(const QString& pageFolder);

// The user's clicks and key presses, and where they went: a navigation to another site counts as
// the user's own only right after the user acted in that page's view (and the page saw the
// user's click on that very link, see PanelPage).
class UserActions : public QObject {
public:
    explicit UserActions(QObject* parent);
    // True, once, when the user's last click or key press went to `view` (or inside it) within
    // the last UserActionLifetimeMs.
    bool takeRecentIn(const QWidget& view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> where_;
    QElapsedTimer since_;
};

// How long a click or key press counts as the reason for a navigation, and how far apart the
// page's report of a clicked link and the navigation it starts may arrive. Chromium's own answer
// to the first question (a "user activation") lasts five seconds; two are plenty for a click to
// reach the engine and come back as a navigation, also on a busy machine.
inline constexpr int UserActionLifetimeMs = 2000;

// What a panel's page may show, and where the rest goes.
struct PanelTrust {
    QString pageFolder; // the shipped pages, in canonical form
    QUrl sponsorSite;
    QList<QUrl> contentOrigins; // the sponsor's content servers
    UserActions* actions;
};

// A panel's page: shows only the shipped pages and the sponsor's site, and its frames only those
// and the sponsor's content servers. A link to any other web address that the user clicks goes
// to the user's own browser and the page stays: in the page, only the address of the very link
// element the user clicked (the relay reports the engine's trusted click events, which a
// script's click() never raises); into a new window, only what the engine marks as the user's
// gesture. Any other way elsewhere is refused. It shows no dialogs and grants nothing a page
// asks for.
class PanelPage : public QWebEnginePage {
    Q_OBJECT
public:
    PanelPage(QWebEngineProfile& profile, QObject* parent, const PanelTrust& trust,
              sponsor::PanelHost& host);

    // The view whose clicks and key presses count as this page's user's.
    void setView(const QWidget* view) { view_ = view; }

    // The relay saw the user click a link to `url` in the page's main frame.
    void userClickedLink(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl& origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override;

private:
    // One half of a link click on its way out: the user's click on the link (from the relay)
    // and the navigation it starts (from the engine) come by different ways, in either order.
    struct Half {
        QUrl url;
        QElapsedTimer since; // invalid: none
    };
    static void hold(Half& half, const QUrl& url);
    // True, once, when `half` holds `url` from within UserActionLifetimeMs.
    static bool take(Half& half, const QUrl& url);
    // Both halves of a click on a link to `url` have come.
    void linkClickedOutside(const QUrl& url);
    void openOutside(const QUrl& url);
    // A page or frame that the sponsor's site or the program shows holds this page.
    bool onOwnContent() const;

    Half clicked_;
    Half navigated_;
    PanelTrust trust_;
    sponsor::PanelHost& host_;
    const QWidget* view_ = nullptr;
};

// What the relay calls for a page (see bridge_relay.js). Each notification is passed on only
// while the page on view is a shipped page: the relay checks that too, but a call already under
// way as the panel moves to another page could otherwise slip through. The links the user
// clicks are reported from every page.
class PageBridge : public QObject {
    Q_OBJECT
public:
    PageBridge(PanelPage& page, sponsor::PanelHost& host, const QString& pageFolder);

    Q_INVOKABLE void dataNotice(const QString& name, const QVariant& value);
    Q_INVOKABLE void noticeOne();
    Q_INVOKABLE void noticeTwo();
    // The user clicked a link to `href` on whatever page is on view (see PanelPage).
    Q_INVOKABLE void linkClicked(const QString& href);

private:
    bool fromShippedPage() const;

    PanelPage& page_;
    sponsor::PanelHost& host_;
    QString pageFolder_;
};

// How soon a second end of a page's renderer leaves the panel empty instead of reloaded.
inline constexpr int RendererEndsTooCloseMs = 20000;

// One panel's page view. When the page's renderer process crashes or is killed, the view shows
// its page again; when that happens twice within RendererEndsTooCloseMs, the panel stays empty
// and says so once on standard error (`reportGivingUp`).
class PanelPageView : public sponsor::PanelView {
public:
    PanelPageView(QWidget& panel, QWebEngineProfile& profile, sponsor::PanelHost& host,
                  const PanelTrust& trust, std::function<void()> reportGivingUp,
                  std::function<void()> gone);
    ~PanelPageView() override;

    QWidget& widget() override;
    void showPage(const QString& address) override;
    void reload() override;
    QUrl url() const override;

private:
    // A page with its channel, the relay and the bridge, on view.
    void makePage();
    void rendererEnded();

    QWebEngineProfile& profile_;
    sponsor::PanelHost& host_;
    PanelTrust trust_;
    QWebEngineView* view_;
    PanelPage* page_ = nullptr;
    std::function<void()> reportGivingUp_;
    std::function<void()> gone_;
    QElapsedTimer sinceRendererEnded_; // invalid until it first ends
    bool givenUp_ = false;
};

} // namespace plektaro::webengine
