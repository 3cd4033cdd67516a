#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

namespace plektaro::sponsor {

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
// the program but this header and the page rules beside it.
class PanelEngine {
public:
    virtual ~PanelEngine() = default;
    // Called once, before any view: `pageFolder` holds the shipped pages, the only pages that
    // may raise notifications, and the fixed page addresses are found there. A panel shows
    // those pages and pages of `sponsorSite` (same scheme, host and port), nothing else; a page
    // loads nothing but from its own site and from `contentOrigins` (the sponsor's content
    // servers, each a scheme, host and port).
    virtual void start(const QString& pageFolder, const QUrl& sponsorSite,
                       const QList<QUrl>& contentOrigins) = 0;
    virtual PanelView* createView(QWidget& panel, PanelHost& host) = 0;
};

} // namespace plektaro::sponsor

#define PlektaroPanelEngineIid "org.plektaro.PanelEngine/2"
Q_DECLARE_INTERFACE(plektaro::sponsor::PanelEngine, PlektaroPanelEngineIid)
