#include "webengine_panels.h"

#include "panel_page.h"

#include "bridge_rules.h"
#include "diagnostics.h"

#include <QFileInfo>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace plektaro::webengine {

namespace {
const QUrl PageInterface(QStringLiteral("qrc:///plektaro/sponsor.js"));
} // namespace

LocalRequestFilter::LocalRequestFilter(QObject* parent, const QString& pageFolder)
    : QWebEngineUrlRequestInterceptor(parent)
    , pageFolder_(pageFolder) {}

void LocalRequestFilter::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    if (url.scheme() != QLatin1String("file") && url.scheme() != QLatin1String("qrc"))
        return;
    using Info = QWebEngineUrlRequestInfo;
    const bool allowed =
        info.resourceType() == Info::ResourceTypeMainFrame
            ? sponsor::isShippedPage(url, pageFolder_)
            : url == PageInterface && sponsor::isShippedPage(info.firstPartyUrl(), pageFolder_);
    info.block(!allowed);
}

WebEnginePanels::WebEnginePanels() = default;

WebEnginePanels::~WebEnginePanels() {
    delete profile_;
}

void WebEnginePanels::start(const QString& pageFolder, const QUrl& sponsorSite) {
    // The pages load from the folder's canonical path, so that their addresses take the form
    // the relay and the bridge compare against, also where the folder is reached through a
    // symbolic link.
    const QString canonical = QFileInfo(pageFolder).canonicalFilePath();
    pageFolder_ = canonical.isEmpty() ? pageFolder : canonical;
    sponsorSite_ = sponsorSite;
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
    profile_->setUrlRequestInterceptor(new LocalRequestFilter(profile_, pageFolder_));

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
    // The engine no longer gets security fixes: the less of it a page can reach, the better.
    s->setAttribute(S::WebGLEnabled, false);
    s->setAttribute(S::Accelerated2dCanvasEnabled, false);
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

sponsor::PanelView* WebEnginePanels::createView(QWidget& panel, sponsor::PanelHost& host) {
    if (!actions_)
        actions_ = new UserActions(this);
    ++views_;
    return new PanelPageView(
        panel, profile(), host, PanelTrust{pageFolder_, sponsorSite_, actions_},
        [this] { reportGivingUp(); }, [this] { viewGone(); });
}

void WebEnginePanels::reportGivingUp() {
    if (reportedGivingUp_)
        return;
    reportedGivingUp_ = true;
    qCWarning(diagnostics::sponsorLog,
              "Plektaro: sponsor panels stay empty: their page renderer ended twice within %d s",
              RendererEndsTooCloseMs / 1000);
}

void WebEnginePanels::viewGone() {
    // The profile must not outlive the application, and no page may outlive the profile.
    if (--views_ == 0) {
        delete profile_;
        profile_ = nullptr;
    }
}

} // namespace plektaro::webengine
