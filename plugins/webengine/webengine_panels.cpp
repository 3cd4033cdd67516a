#include <plektaro/plugins/webengine/webengine_panels.h>

#include <plektaro/plugins/webengine/panel_page.h>

#include <plektaro/interfaces/bridge_rules.h>
#include <plektaro/ui/diagnostics/diagnostics.h>

#include <QFileInfo>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace plektaro::webengine {

namespace {
const QUrl PageInterface(QStringLiteral("qrc:///plektaro/sponsor.js"));
} // namespace

ContentFilter::ContentFilter(QObject* parent, const PanelTrust& trust)
    : QWebEngineUrlRequestInterceptor(parent)
    , trust_(trust) {}

void ContentFilter::interceptRequest(QWebEngineUrlRequestInfo& info) {
    using Info = QWebEngineUrlRequestInfo;
    const QUrl url = info.requestUrl();
    const QString scheme = url.scheme();
    bool allowed = false;
    if (scheme == QLatin1String("file"))
        allowed = info.resourceType() == Info::ResourceTypeMainFrame &&
                  sponsor::isShippedPage(url, trust_.pageFolder);
    else if (scheme == QLatin1String("qrc"))
        allowed =
            url == PageInterface && sponsor::isShippedPage(info.firstPartyUrl(), trust_.pageFolder);
    else // (a shipped page reaches no web address at all: LocalContentCanAccessRemoteUrls)
        allowed = sponsor::isSponsorContent(url, trust_.sponsorSite, trust_.contentOrigins);
    info.block(!allowed);
}

WebEnginePanels::WebEnginePanels() = default;

WebEnginePanels::~WebEnginePanels() {
    delete profile_;
}

void WebEnginePanels::start(const QString& pageFolder, const QUrl& sponsorSite,
                            const QList<QUrl>& contentOrigins) {
    // The pages load from the folder's canonical path, so that their addresses take the form
    // the relay and the bridge compare against, also where the folder is reached through a
    // symbolic link.
    const QString canonical = QFileInfo(pageFolder).canonicalFilePath();
    pageFolder_ = canonical.isEmpty() ? pageFolder : canonical;
    sponsorSite_ = sponsorSite;
    contentOrigins_ = contentOrigins;
    if (!actions_)
        actions_ = new UserActions(this);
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
    profile_->setUrlRequestInterceptor(new ContentFilter(profile_, trust()));
    profile_->scripts()->insert(relayScript(pageFolder_));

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
    // An address of a scheme the engine does not know (mailto:, ssh:, smb:, ...) is never
    // handed to the desktop, whoever asks.
    s->setUnknownUrlSchemePolicy(S::DisallowUnknownUrlSchemes);
    return *profile_;
}

PanelTrust WebEnginePanels::trust() const {
    return PanelTrust{pageFolder_, sponsorSite_, contentOrigins_, actions_};
}

sponsor::PanelView* WebEnginePanels::createView(QWidget& panel, sponsor::PanelHost& host) {
    ++views_;
    return new PanelPageView(
        panel, profile(), host, trust(), [this] { reportGivingUp(); }, [this] { viewGone(); });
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
