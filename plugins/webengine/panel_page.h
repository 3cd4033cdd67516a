#pragma once

#include "panel_engine.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWebEnginePage>

#include <functional>

class QWebEngineView;

namespace plektaro::webengine {

// The script world of the program's channel and its relay: no page script runs there.
inline constexpr quint32 RelayWorld = 1; // QWebEngineScript::ApplicationWorld

// The user's clicks and key presses, and where they went: a navigation to another site counts as
// the user's own only right after the user acted in that page's view.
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

// How long a click or key press counts as the reason for a navigation. Chromium's own answer to
// the same question (a "user activation") lasts five seconds; two are plenty for a click to
// reach the engine and come back as a navigation, also on a busy machine.
inline constexpr int UserActionLifetimeMs = 2000;

// What a panel's page may show, and where the rest goes.
struct PanelTrust {
    QString pageFolder; // the shipped pages, in canonical form
    QUrl sponsorSite;
    UserActions* actions;
};

// A panel's page: shows only the shipped pages and the sponsor's site. A link the user clicks to
// any other web address, in the page or into a new window, goes to the user's own browser and
// the page stays; any other way elsewhere is refused. It shows no dialogs and grants nothing a
// page asks for.
class PanelPage : public QWebEnginePage {
    Q_OBJECT
public:
    PanelPage(QWebEngineProfile& profile, QObject* parent, const PanelTrust& trust,
              sponsor::PanelHost& host);

    // The view whose clicks and key presses count as this page's user's.
    void setView(const QWidget* view) { view_ = view; }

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
    void openOutside(const QUrl& url);

    PanelTrust trust_;
    sponsor::PanelHost& host_;
    const QWidget* view_ = nullptr;
};

// What the relay calls for a page (see bridge_relay.js). Each call is passed on only while the
// page on view is a shipped page: the relay checks that too, but a call already under way as
// the panel moves to another page could otherwise slip through.
class PageBridge : public QObject {
    Q_OBJECT
public:
    PageBridge(QWebEnginePage& page, sponsor::PanelHost& host, const QString& pageFolder);

    Q_INVOKABLE void dataNotice(const QString& name, const QVariant& value);
    Q_INVOKABLE void noticeOne();
    Q_INVOKABLE void noticeTwo();

private:
    bool fromShippedPage() const;

    QWebEnginePage& page_;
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
