#pragma once

#include "geometry.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace plektaro::ui {

// What a page view reports to its panel: the three notifications its page raised, each page
// that finished loading, and each address the user asked for that the panel does not show.
class PanelHost {
public:
    virtual void pageDataNotice(const QString& name, const QVariant& value) = 0;
    virtual void pageNoticeOne() = 0;
    virtual void pageNoticeTwo() = 0;
    virtual void pageLoaded(bool ok) = 0;
    // The user clicked a link (or a button that opens a window) to `url`, a web address that
    // the panel does not show: it goes to the user's own browser.
    virtual void pageOpensOutside(const QUrl& url) = 0;

protected:
    ~PanelHost() = default;
};

// The page view inside one panel, made by a PanelEngine as a child widget of the panel. The
// panel deletes it.
class PanelView {
public:
    virtual ~PanelView() = default;
    virtual QWidget& widget() = 0;
    // Shows the page at `address`, written as the program names it (see WebPanel::setAddress).
    virtual void showPage(const QString& address) = 0;
    virtual void reload() = 0;
    // The page on view; empty before the first one.
    virtual QUrl url() const = 0;
};

// Makes page views. The program's engine is a plugin (loaded after the main screen is on view);
// the tests have a stand-in. Only virtual calls cross this line, so a plugin needs nothing of
// the toolkit but this header.
class PanelEngine {
public:
    virtual ~PanelEngine() = default;
    // Called once, before any view: `pageFolder` holds the shipped pages, the only pages that
    // may raise notifications, and the fixed page addresses are found there. A panel shows
    // those pages and pages of `sponsorSite` (same scheme, host and port), nothing else.
    virtual void start(const QString& pageFolder, const QUrl& sponsorSite) = 0;
    virtual PanelView* createView(QWidget& panel, PanelHost& host) = 0;
};

// A web panel: a child window that shows a page. It keeps its place and size in twips, whether
// it is visible and its two addresses itself, so it works the same before its page view exists:
// the engine arrives after the screens are up, and each panel then gets its view.
//
// Notifications are emitted from the event loop, never from inside the engine's call, so a
// handler may open a modal dialog.
class WebPanel : public Placed<QWidget>, private PanelHost {
    Q_OBJECT
public:
    explicit WebPanel(QWidget* parent);
    ~WebPanel() override;

    // The address on view (the panel's Member1): setting it shows the page at that address.
    QString address() const { return address_; }
    void setAddress(const QString& address);
    // An address the panel only keeps (its Member0): setting it shows nothing.
    QString keptAddress() const { return keptAddress_; }
    void setKeptAddress(const QString& address) { keptAddress_ = address; }
    // Shows the current page again.
    void reload();

    // The page on view, as the engine reports it; empty while there is no view.
    QUrl pageUrl() const;
    PanelView* view() const { return view_; }

signals:
    void dataNotice(const QString& name, const QVariant& value);
    void noticeOne();
    void noticeTwo();
    // The panel got its page view and asked it for the page at address().
    void viewReady();
    // A page finished loading (or failed to). The screens do not use it.
    void pageFinished(bool ok);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PanelAttacher;
    void attach(PanelEngine& engine);
    void showAddress();

    void pageDataNotice(const QString& name, const QVariant& value) override;
    void pageNoticeOne() override;
    void pageNoticeTwo() override;
    void pageLoaded(bool ok) override;
    void pageOpensOutside(const QUrl& url) override;

    QString address_;
    QString keptAddress_;
    PanelView* view_ = nullptr;
};

// Gives every panel, existing or made later, a page view from `engine`: one panel per turn of the
// event loop, and its first page in the turn after, so no single turn holds the screen up for
// long. nullptr stops giving views (panels keep the ones they have). The engine must outlive
// every view it made.
void setPanelEngine(PanelEngine* engine);
PanelEngine* panelEngine();

// Where the panels send the addresses they do not show: QDesktopServices::openUrl, which hands
// them to the user's default browser. Tests put their own step here; an empty one restores it.
using OutsideOpener = std::function<void(const QUrl& url)>;
void setOutsideOpener(OutsideOpener opener);

} // namespace plektaro::ui

#define PlektaroPanelEngineIid "org.plektaro.PanelEngine/1"
Q_DECLARE_INTERFACE(plektaro::ui::PanelEngine, PlektaroPanelEngineIid)
