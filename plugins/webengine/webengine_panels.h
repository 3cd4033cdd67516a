#pragma once

#include <plektaro/interfaces/panel_engine.h>
#include <plektaro/plugins/webengine/panel_page.h>

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

class QWebEngineProfile;

namespace plektaro::webengine {

// Lets a panel load the sponsor's own content and nothing else, whatever asks for it (a page, a
// frame, a script, a style, an image, a font, a fetch, a WebSocket, a worker): web addresses on
// the sponsor's site and content servers (isSponsorContent()), the shipped pages as pages, and
// the one script the program serves them, qrc:///plektaro/sponsor.js.
class ContentFilter : public QWebEngineUrlRequestInterceptor {
public:
    ContentFilter(QObject* parent, const PanelTrust& trust);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    PanelTrust trust_;
};

// The sponsor panels' engine: Qt WebEngine in a plugin, so the program starts without it and
// loads it once the main screen is on view. Every panel page lives in one off-the-record profile
// (nothing is written to disk) with the safe settings below; the profile goes when its last
// page has gone, so it never outlives the application.
class WebEnginePanels : public QObject, public sponsor::PanelEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PlektaroPanelEngineIid)
    Q_INTERFACES(plektaro::sponsor::PanelEngine)
public:
    WebEnginePanels();
    ~WebEnginePanels() override;

    void start(const QString& pageFolder, const QUrl& sponsorSite,
               const QList<QUrl>& contentOrigins) override;
    sponsor::PanelView* createView(QWidget& panel, sponsor::PanelHost& host) override;

private:
    QWebEngineProfile& profile();
    PanelTrust trust() const;
    void viewGone();

    void reportGivingUp();

    QString pageFolder_; // canonical: the form the pages' addresses take
    QUrl sponsorSite_;
    QList<QUrl> contentOrigins_;
    UserActions* actions_ = nullptr;
    QWebEngineProfile* profile_ = nullptr;
    int views_ = 0;
    bool reportedGivingUp_ = false;
};

} // namespace plektaro::webengine
