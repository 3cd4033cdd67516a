#include <plektaro/ui/toolkit/web_panel.h>

#include <plektaro/interfaces/bridge_rules.h>
#include <plektaro/ui/toolkit/form.h>

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>

namespace plektaro::toolkit {

WebPanel::WebPanel(QWidget* parent)
    : Placed<QWidget>(parent) {
    // Until the page paints, the panel shows the pages' own black background.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    // Tab reaches the page view first; see leaveByKeyboard().
    qApp->installEventFilter(this);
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

void WebPanel::attach(sponsor::PanelEngine& engine) {
    if (view_)
        return;
    view_ = engine.createView(*this, *this);
    QWidget& shown = view_->widget();
    shown.setGeometry(rect());
    shown.show();
    // The panel takes the keyboard for its view, so Tab finds it in its place among the
    // window's controls (the view came after the window put them in order).
    setFocusPolicy(shown.focusPolicy());
    setFocusProxy(&shown);
    if (auto* form = qobject_cast<Form*>(window()))
        form->orderTabsByPlace();
}

bool WebPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return Placed<QWidget>::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool tab = key->key() == Qt::Key_Tab && !(key->modifiers() & ~Qt::KeypadModifier);
    const bool backtab = key->key() == Qt::Key_Backtab ||
                         (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ShiftModifier);
    auto* target = static_cast<QWidget*>(watched);
    if ((tab || backtab) && isAncestorOf(target))
        return leaveByKeyboard(tab);
    return Placed<QWidget>::eventFilter(watched, event);
}

bool WebPanel::leaveByKeyboard(bool forward) {
    // The engine keeps Tab inside its page (on a screen whose only other stop is the other
    // panel it never came out), so Tab and Shift+Tab pass the panel as one stop: the focus goes
    // to the next control outside it in the window's order.
    for (QWidget* w = forward ? nextInFocusChain() : previousInFocusChain(); w != this;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (isAncestorOf(w) || w->window() != window() || !(w->focusPolicy() & Qt::TabFocus) ||
            !w->isVisible() || !w->isEnabled())
            continue;
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return true; // nothing else takes the keyboard: the focus stays
}

void WebPanel::showAddress() {
    if (!view_)
        return;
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
    // Only web addresses go out: the desktop would hand any other scheme (a file, mailto:,
    // ssh:, ...) to whatever program it has for it.
    if (!sponsor::isWebAddress(url))
        return;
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

} // namespace plektaro::toolkit
