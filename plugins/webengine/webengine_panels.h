#pragma once

#include "panel_engine.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

class QWebEngineProfile;

namespace plektaro::webengine {

class UserActions;

// Keeps web pages away from the program's files and resources: a page from the web loads no
// file: and no qrc: address. A shipped page loads the one script the program serves it,
// qrc:///plektaro/sponsor.js, and nothing else from there either.
class LocalRequestFilter : public QWebEngineUrlRequestInterceptor {
public:
    LocalRequestFilter(QObject* parent, const QString& pageFolder);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    QString pageFolder_;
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

    void start(const QString& pageFolder, const QUrl& sponsorSite) override;
    sponsor::PanelView* createView(QWidget& panel, sponsor::PanelHost& host) override;

private:
    QWebEngineProfile& profile();
    void viewGone();

    void reportGivingUp();

    QString pageFolder_; // canonical: the form the pages' addresses take
    QUrl sponsorSite_;
    UserActions* actions_ = nullptr;
    QWebEngineProfile* profile_ = nullptr;
    int views_ = 0;
    bool reportedGivingUp_ = false;
};

} // namespace plektaro::webengine
