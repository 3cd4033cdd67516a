#pragma once

#include "ui/toolkit/web_panel.h"

#include <QObject>
#include <QPointer>

class QWebEngineProfile;

namespace plektaro::webengine {

// The sponsor panels' engine: Qt WebEngine in a plugin, so the program starts without it and
// loads it once the main screen is on view. Every panel page lives in one off-the-record profile
// (nothing is written to disk) with the safe settings below; the profile goes when its last
// page has gone, so it never outlives the application.
class WebEnginePanels : public QObject, public ui::PanelEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PlektaroPanelEngineIid)
    Q_INTERFACES(plektaro::ui::PanelEngine)
public:
    WebEnginePanels();
    ~WebEnginePanels() override;

    void start(const QString& pageFolder) override;
    ui::PanelView* createView(QWidget& panel, ui::PanelHost& host) override;

private:
    QWebEngineProfile& profile();
    void viewGone();

    QString pageFolder_;
    QWebEngineProfile* profile_ = nullptr;
    int views_ = 0;
};

} // namespace plektaro::webengine
