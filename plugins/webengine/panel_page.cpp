#include <plektaro/plugins/webengine/panel_page.h>

#include <plektaro/interfaces/bridge_rules.h>
#include <plektaro/interfaces/page_address.h>

#include <QApplication>
#include <QAuthenticator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineCertificateError>
#include <QWebEngineClientCertificateSelection>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace plektaro::webengine {

namespace {
// The pages' background, shown before a page paints, so a panel never flashes white.
const QColor PageBackground(0, 0, 0);

QString resourceText(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}
} // namespace

QWebEngineScript relayScript(const QString& pageFolder) {
    const QString folderUrl = QUrl::fromLocalFile(pageFolder).toString(QUrl::FullyEncoded);
    QString relay = resourceText(QStringLiteral(":/plektaro/bridge_relay.js"));
    relay.replace(
        QStringLiteral("PAGE_FOLDER_URL"),
        QString::fromUtf8(QJsonDocument(QJsonArray{folderUrl}).toJson(QJsonDocument::Compact))
            .mid(1)
            .chopped(1));
    QWebEngineScript script;
    script.setName(QStringLiteral("plektaro-relay"));
    script.setSourceCode(resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) +
                         QLatin1Char('\n') + relay);
    script.setWorldId(RelayWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(false);
    return script;
}

UserActions::UserActions(QObject* parent)
    : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool UserActions::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
        if (watched->isWidgetType()) {
            where_ = static_cast<QWidget*>(watched);
            since_.start();
        }
        break;
    default:
        break;
    }
    return false;
}

bool UserActions::takeRecentIn(const QWidget& view) {
    const bool recent = where_ && (where_ == &view || view.isAncestorOf(where_)) &&
                        since_.isValid() && since_.elapsed() < UserActionLifetimeMs;
    if (recent)
        since_.invalidate(); // one click, one address
    return recent;
}

PanelPage::PanelPage(QWebEngineProfile& profile, QObject* parent, const PanelTrust& trust,
                     sponsor::PanelHost& host)
    : QWebEnginePage(&profile, parent)
    , trust_(trust)
    , host_(host) {
    setBackgroundColor(PageBackground);

    // A new window that the user asked for (a link with a target, or window.open from a click)
    // opens in the user's browser; one that a page opens by itself is not opened at all. Every
    // frame of the page is the sponsor's own (or the program's), so no other site's frame gets
    // a window out of a click inside it.
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) {
                if (request.isUserInitiated() && onOwnContent() && view_ &&
                    trust_.actions->takeRecentIn(*view_))
                    openOutside(request.requestedUrl());
            });

    // Every permission (camera, microphone, location, notifications, clipboard, ...) is refused.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    connect(this, &QWebEnginePage::quotaRequested, this,
            [](QWebEngineQuotaRequest request) { request.reject(); });
    QT_WARNING_POP
    // A site whose certificate does not check out is not shown, and nobody is asked.
    connect(this, &QWebEnginePage::certificateError, this,
            [](const QWebEngineCertificateError& error) {
                auto rejected = error;
                rejected.rejectCertificate();
            });
    connect(this, &QWebEnginePage::selectClientCertificate, this,
            [](QWebEngineClientCertificateSelection selection) { selection.selectNone(); });
    // No credentials are ever given: an unset authenticator cancels the request.
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [](const QUrl&, QAuthenticator* authenticator) { *authenticator = QAuthenticator(); });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl&, QAuthenticator* authenticator, const QString&) {
                *authenticator = QAuthenticator();
            });
}

bool PanelPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // A frame shows what its page may show, and the sponsor's content servers; nothing else.
    if (!isMainFrame)
        return sponsor::mayFrame(url, trust_.pageFolder, trust_.sponsorSite, trust_.contentOrigins);
    if (sponsor::mayShow(url, trust_.pageFolder, trust_.sponsorSite))
        return true;
    // A link the user just clicked goes to the user's browser. Everything else that leads away
    // (a server's redirect, a refresh, a script moving the page or clicking a link) goes nowhere.
    if (type == NavigationTypeLinkClicked) {
        if (take(clicked_, url))
            linkClickedOutside(url);
        else
            hold(navigated_, url);
    }
    return false;
}

void PanelPage::userClickedLink(const QUrl& url) {
    if (take(navigated_, url))
        linkClickedOutside(url);
    else
        hold(clicked_, url);
}

void PanelPage::hold(Half& half, const QUrl& url) {
    half.url = url;
    half.since.start();
}

bool PanelPage::take(Half& half, const QUrl& url) {
    const bool taken =
        half.since.isValid() && half.since.elapsed() < UserActionLifetimeMs && half.url == url;
    if (taken)
        half.since.invalidate(); // one click, one address
    return taken;
}

void PanelPage::linkClickedOutside(const QUrl& url) {
    if (onOwnContent() && view_ && trust_.actions->takeRecentIn(*view_))
        openOutside(url);
}

bool PanelPage::onOwnContent() const {
    return sponsor::mayShow(this->url(), trust_.pageFolder, trust_.sponsorSite);
}

void PanelPage::openOutside(const QUrl& url) {
    // Only web addresses: the user's desktop would open a file or another scheme with whatever
    // program it has for it.
    if (sponsor::isWebAddress(url))
        host_.pageOpensOutside(url);
}

QWebEnginePage* PanelPage::createWindow(WebWindowType) {
    return nullptr;
}

QStringList PanelPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) {
    return {};
}

void PanelPage::javaScriptAlert(const QUrl&, const QString&) {}

bool PanelPage::javaScriptConfirm(const QUrl&, const QString&) {
    return false;
}

bool PanelPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) {
    return false;
}

void PanelPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                         const QString&) {
    // The program writes no log; what a page prints goes nowhere.
}

PageBridge::PageBridge(PanelPage& page, sponsor::PanelHost& host, const QString& pageFolder)
    : QObject(&page)
    , page_(page)
    , host_(host)
    , pageFolder_(pageFolder) {}

bool PageBridge::fromShippedPage() const {
    return sponsor::isShippedPage(page_.url(), pageFolder_);
}

void PageBridge::dataNotice(const QString& name, const QVariant& value) {
    if (fromShippedPage())
        host_.pageDataNotice(name, value);
}

void PageBridge::noticeOne() {
    if (fromShippedPage())
        host_.pageNoticeOne();
}

void PageBridge::noticeTwo() {
    if (fromShippedPage())
        host_.pageNoticeTwo();
}

void PageBridge::linkClicked(const QString& href) {
    page_.userClickedLink(QUrl(href));
}

PanelPageView::PanelPageView(QWidget& panel, QWebEngineProfile& profile, sponsor::PanelHost& host,
                             const PanelTrust& trust, std::function<void()> reportGivingUp,
                             std::function<void()> gone)
    : profile_(profile)
    , host_(host)
    , trust_(trust)
    , view_(new QWebEngineView(&panel))
    , reportGivingUp_(std::move(reportGivingUp))
    , gone_(std::move(gone)) {
    view_->setContextMenuPolicy(Qt::NoContextMenu); // no Save, no View Source, no Inspect
    view_->setAcceptDrops(false);
    makePage();
}

void PanelPageView::makePage() {
    page_ = new PanelPage(profile_, view_, trust_, host_);
    page_->setView(view_);
    // The channel stays in this one world for the page's whole life. No page script runs there,
    // only the relay (a script of the page and of the profile), which passes on what a shipped
    // page raises and which link the user clicked; so no page from elsewhere ever holds the
    // channel. (Moving the channel or taking it off the page as the panel goes from page to page
    // now and then crashed the engine.)
    auto* channel = new QWebChannel(page_);
    page_->setWebChannel(channel, RelayWorld);
    page_->scripts().insert(relayScript(trust_.pageFolder)); // and the profile's (see there)
    channel->registerObject(QStringLiteral("plektaro"),
                            new PageBridge(*page_, host_, trust_.pageFolder));
    sponsor::PanelHost& host = host_;
    QObject::connect(page_, &QWebEnginePage::loadFinished, page_,
                     [&host](bool ok) { host.pageLoaded(ok); });
    QObject::connect(page_, &QWebEnginePage::renderProcessTerminated, page_,
                     [this] { rendererEnded(); });
    view_->setPage(page_); // the page before, if any, was the view's child: it goes
}

void PanelPageView::rendererEnded() {
    if (givenUp_)
        return;
    if (sinceRendererEnded_.isValid() && sinceRendererEnded_.elapsed() < RendererEndsTooCloseMs) {
        // Whatever ends it is likely to end it again: the panel shows its background from now on.
        givenUp_ = true;
        view_->hide();
        reportGivingUp_();
        return;
    }
    sinceRendererEnded_.start();
    // A fresh page on the same address: the old one's channel does not reach a new renderer.
    // Not from inside the old page's report, which would then end inside its own deletion.
    QTimer::singleShot(0, view_, [this, url = page_->url()] {
        makePage();
        page_->load(url);
    });
}

PanelPageView::~PanelPageView() {
    // The page first, while its view is whole, so the view lets go of it the usual way; a view
    // that went first would take its page along as a child from inside its own destruction.
    delete page_; // its channel and bridge go with it
    delete view_;
    gone_();
}

QWidget& PanelPageView::widget() {
    return *view_;
}

void PanelPageView::showPage(const QString& address) {
    const QUrl url = sponsor::pageUrl(address, trust_.pageFolder);
    if (!givenUp_ && sponsor::mayShow(url, trust_.pageFolder, trust_.sponsorSite))
        page_->load(url);
}

void PanelPageView::reload() {
    if (!givenUp_)
        page_->triggerAction(QWebEnginePage::Reload);
}

QUrl PanelPageView::url() const {
    return page_->url();
}

} // namespace plektaro::webengine
