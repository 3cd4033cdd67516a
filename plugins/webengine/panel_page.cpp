#include "panel_page.h"

#include "ui/sponsor/bridge_rules.h"
#include "ui/sponsor/page_address.h"

#include <QAuthenticator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebChannel>
#include <QWebEngineCertificateError>
#include <QWebEngineClientCertificateSelection>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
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

// Qt's channel client and our relay, for every page's main frame, in the relay's world.
QWebEngineScript relayScript(const QString& pageFolder) {
    const QString folderUrl =
        QUrl::fromLocalFile(QFileInfo(pageFolder).canonicalFilePath()).toString(QUrl::FullyEncoded);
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
} // namespace

PanelPage::PanelPage(QWebEngineProfile& profile, QObject* parent, const QString& pageFolder)
    : QWebEnginePage(&profile, parent)
    , pageFolder_(pageFolder) {
    setBackgroundColor(PageBackground);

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

bool PanelPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    return ui::mayNavigateTo(url, pageFolder_);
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

PageBridge::PageBridge(QWebEnginePage& page, ui::PanelHost& host, const QString& pageFolder)
    : QObject(&page)
    , page_(page)
    , host_(host)
    , pageFolder_(pageFolder) {}

bool PageBridge::fromShippedPage() const {
    return ui::isShippedPage(page_.url(), pageFolder_);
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

PanelPageView::PanelPageView(QWidget& panel, QWebEngineProfile& profile, ui::PanelHost& host,
                             const QString& pageFolder, std::function<void()> gone)
    : pageFolder_(pageFolder)
    , view_(new QWebEngineView(&panel))
    , page_(new PanelPage(profile, view_, pageFolder))
    , channel_(new QWebChannel(page_))
    , gone_(std::move(gone)) {
    view_->setPage(page_);
    // The channel stays in this one world for the page's whole life. No page script runs there,
    // only the relay, which passes on what a shipped page raises; so no page from elsewhere ever
    // holds the channel. (Moving the channel or taking it off the page as the panel goes from
    // page to page now and then crashed the engine.)
    page_->setWebChannel(channel_, RelayWorld);
    page_->scripts().insert(relayScript(pageFolder));
    view_->setContextMenuPolicy(Qt::NoContextMenu); // no Save, no View Source, no Inspect
    view_->setAcceptDrops(false);
    channel_->registerObject(QStringLiteral("plektaro"), new PageBridge(*page_, host, pageFolder));
    QObject::connect(page_, &QWebEnginePage::loadFinished, view_,
                     [&host](bool ok) { host.pageLoaded(ok); });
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
    const QUrl url = ui::pageUrl(address, pageFolder_);
    if (ui::mayNavigateTo(url, pageFolder_))
        page_->load(url);
}

void PanelPageView::reload() {
    page_->triggerAction(QWebEnginePage::Reload);
}

QUrl PanelPageView::url() const {
    return page_->url();
}

} // namespace plektaro::webengine
