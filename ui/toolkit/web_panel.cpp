#include "web_panel.h"

#include <QDesktopServices>
#include <QList>
#include <QPointer>
#include <QTimer>

namespace plektaro::ui {

// Hands out page views, one panel at a time, each step in its own turn of the event loop.
class PanelAttacher {
public:
    static PanelAttacher& instance() {
        static PanelAttacher attacher;
        return attacher;
    }

    PanelEngine* engine = nullptr;

    void add(WebPanel* panel) {
        // Without an engine nobody takes panels off the list: those already gone leave it here.
        waiting_.removeIf([](const QPointer<WebPanel>& gone) { return gone.isNull(); });
        waiting_.append(panel);
        schedule();
    }

    void schedule() {
        if (!engine || busy_ || waiting_.isEmpty())
            return;
        busy_ = true;
        QTimer::singleShot(0, [this] { attachNext(); });
    }

private:
    void attachNext() {
        QPointer<WebPanel> panel;
        while (!panel && !waiting_.isEmpty())
            panel = waiting_.takeFirst();
        if (!panel || !engine) {
            busy_ = false;
            schedule();
            return;
        }
        panel->attach(*engine);
        QTimer::singleShot(0, [this, panel] {
            if (panel)
                panel->showAddress();
            busy_ = false;
            schedule();
        });
    }

    QList<QPointer<WebPanel>> waiting_;
    bool busy_ = false;
};

WebPanel::WebPanel(QWidget* parent)
    : Placed<QWidget>(parent) {
    // Until the page paints, the panel shows the pages' own black background.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    PanelAttacher::instance().add(this);
}

WebPanel::~WebPanel() {
    // The view reports to this panel: it must go while the panel is still whole.
    delete view_;
}

void WebPanel::setAddress(const QString& address) {
    address_ = address;
    if (view_)
        view_->showPage(address);
}

void WebPanel::reload() {
    if (view_)
        view_->reload();
}

QUrl WebPanel::pageUrl() const {
    return view_ ? view_->url() : QUrl();
}

void WebPanel::resizeEvent(QResizeEvent* event) {
    if (view_)
        view_->widget().setGeometry(rect());
    Placed<QWidget>::resizeEvent(event);
}

void WebPanel::attach(PanelEngine& engine) {
    view_ = engine.createView(*this, *this);
    QWidget& shown = view_->widget();
    shown.setGeometry(rect());
    shown.show();
}

void WebPanel::showAddress() {
    if (!address_.isEmpty())
        view_->showPage(address_);
    emit viewReady();
}

void WebPanel::pageDataNotice(const QString& name, const QVariant& value) {
    QMetaObject::invokeMethod(
        this, [this, name, value] { emit dataNotice(name, value); }, Qt::QueuedConnection);
}

void WebPanel::pageNoticeOne() {
    QMetaObject::invokeMethod(this, &WebPanel::noticeOne, Qt::QueuedConnection);
}

void WebPanel::pageNoticeTwo() {
    QMetaObject::invokeMethod(this, &WebPanel::noticeTwo, Qt::QueuedConnection);
}

void WebPanel::pageLoaded(bool ok) {
    emit pageFinished(ok);
}

namespace {
OutsideOpener& outsideOpener() {
    static OutsideOpener opener;
    return opener;
}
} // namespace

void WebPanel::pageOpensOutside(const QUrl& url) {
    // From the event loop, like the notifications: the browser starts outside the engine's call.
    QMetaObject::invokeMethod(
        this,
        [url] {
            if (outsideOpener())
                outsideOpener()(url);
            else
                QDesktopServices::openUrl(url);
        },
        Qt::QueuedConnection);
}

void setOutsideOpener(OutsideOpener opener) {
    outsideOpener() = std::move(opener);
}

void setPanelEngine(PanelEngine* engine) {
    PanelAttacher::instance().engine = engine;
    PanelAttacher::instance().schedule();
}

PanelEngine* panelEngine() {
    return PanelAttacher::instance().engine;
}

} // namespace plektaro::ui
