#pragma once

#include <plektaro/interfaces/panel_engine.h>
#include <plektaro/ui/toolkit/geometry.h>

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace plektaro::toolkit {

// A web panel: a child window that shows a page. It keeps its place and size in twips, whether
// it is visible and its two addresses itself, so it works the same before its page view exists:
// the engine arrives after the screens are up, and each panel then gets its view from the
// attacher (ui/sponsor/panel_attacher.h).
//
// Notifications are emitted from the event loop, never from inside the engine's call, so a
// handler may open a modal dialog.
class WebPanel : public Placed<QWidget>, private sponsor::PanelHost {
    Q_OBJECT
public:
    explicit WebPanel(QWidget* parent);
    ~WebPanel() override;

    // The address on view (the panel's Member1): setting it shows the page at that address.
    QString address() const { return address_; }
    void setAddress(const QString& address);
    // An address the panel only keeps (its Member0): setting it shows nothing.
    QString keptAddress() const { return keptAddress_; }
    void setKeptAddress(const QString& address) { keptAddress_ = address; }
    // Shows the current page again.
    void reload();

    // The page on view, as the engine reports it; empty while there is no view.
    QUrl pageUrl() const;
    sponsor::PanelView* view() const { return view_; }

    // The two steps by which a panel gets its view, each in its own turn of the event loop, taken
    // by whoever loads the engine (ui/sponsor/panel_attacher.h): attach() gives the panel a page
    // view of `engine`'s, once; showAddress() then asks it for the page at address() and emits
    // viewReady().
    void attach(sponsor::PanelEngine& engine);
    void showAddress();

signals:
    void dataNotice(const QString& name, const QVariant& value);
    void noticeOne();
    void noticeTwo();
    // The panel got its page view and asked it for the page at address().
    void viewReady();
    // A page finished loading (or failed to). The screens do not use it.
    void pageFinished(bool ok);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Moves the focus to the next (or previous) control outside the panel; true: key used.
    bool leaveByKeyboard(bool forward);

    void pageDataNotice(const QString& name, const QVariant& value) override;
    void pageNoticeOne() override;
    void pageNoticeTwo() override;
    void pageLoaded(bool ok) override;
    void pageOpensOutside(const QUrl& url) override;

    QString address_;
    QString keptAddress_;
    sponsor::PanelView* view_ = nullptr;
};

// Where the panels send the addresses they do not show: QDesktopServices::openUrl, which hands
// them to the user's default browser. Tests put their own step here; an empty one restores it.
using OutsideOpener = std::function<void(const QUrl& url)>;
void setOutsideOpener(OutsideOpener opener);

} // namespace plektaro::toolkit
