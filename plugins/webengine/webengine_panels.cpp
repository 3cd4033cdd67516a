#include "webengine_panels.h"

#include "panel_page.h"

#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace plektaro::webengine {

WebEnginePanels::WebEnginePanels() = default;

WebEnginePanels::~WebEnginePanels() {
    delete profile_;
}

void WebEnginePanels::start(const QString& pageFolder) {
    pageFolder_ = pageFolder;
    profile(); // the engine's own start-up cost, in a turn of its own
}

QWebEngineProfile& WebEnginePanels::profile() {
    if (profile_)
        return *profile_;
    profile_ = new QWebEngineProfile(); // no storage name: off the record
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile_->setSpellCheckEnabled(false);
    // Nothing is ever saved.
    connect(profile_, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest* download) { download->cancel(); });

    using S = QWebEngineSettings;
    S* s = profile_->settings();
    // A shipped page reads no file, not even its neighbours, and no web address: it is
    // self-contained and takes its scripts from the program (qrc:).
    s->setAttribute(S::LocalContentCanAccessFileUrls, false);
    s->setAttribute(S::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(S::JavascriptCanOpenWindows, false);
    s->setAttribute(S::JavascriptCanAccessClipboard, false);
    s->setAttribute(S::JavascriptCanPaste, false);
    s->setAttribute(S::AllowWindowActivationFromJavaScript, false);
    s->setAttribute(S::AllowRunningInsecureContent, false);
    s->setAttribute(S::AllowGeolocationOnInsecureOrigins, false);
    s->setAttribute(S::PluginsEnabled, false);
    s->setAttribute(S::PdfViewerEnabled, false);
    s->setAttribute(S::FullScreenSupportEnabled, false);
    s->setAttribute(S::ScreenCaptureEnabled, false);
    s->setAttribute(S::WebRTCPublicInterfacesOnly, true);
    s->setAttribute(S::PlaybackRequiresUserGesture, true);
    s->setAttribute(S::DnsPrefetchEnabled, false);
    s->setAttribute(S::NavigateOnDropEnabled, false);
    s->setAttribute(S::FocusOnNavigationEnabled, false); // a page never takes the keyboard
    s->setAttribute(S::LocalStorageEnabled, false);
    return *profile_;
}

ui::PanelView* WebEnginePanels::createView(QWidget& panel, ui::PanelHost& host) {
    ++views_;
    return new PanelPageView(panel, profile(), host, pageFolder_, [this] { viewGone(); });
}

void WebEnginePanels::viewGone() {
    // The profile must not outlive the application, and no page may outlive the profile.
    if (--views_ == 0) {
        delete profile_;
        profile_ = nullptr;
    }
}

} // namespace plektaro::webengine
