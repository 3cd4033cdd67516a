#pragma once

#include "ui/toolkit/web_panel.h"

#include <QWebEnginePage>

#include <functional>

class QWebChannel;
class QWebEngineView;

namespace plektaro::webengine {

// The script world of the program's channel and its relay: no page script runs there.
inline constexpr quint32 RelayWorld = 1; // QWebEngineScript::ApplicationWorld

// A panel's page: goes only where mayNavigateTo() allows, opens no windows, shows no dialogs and
// grants nothing a page asks for.
class PanelPage : public QWebEnginePage {
    Q_OBJECT
public:
    PanelPage(QWebEngineProfile& profile, QObject* parent, const QString& pageFolder);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl& origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override;

private:
    QString pageFolder_;
};

// What the relay calls for a page (see bridge_relay.js). Each call is passed on only while the
// page on view is a shipped page: the relay checks that too, but a call already under way as
// the panel moves to another page could otherwise slip through.
class PageBridge : public QObject {
    Q_OBJECT
public:
    PageBridge(QWebEnginePage& page, ui::PanelHost& host, const QString& pageFolder);

    Q_INVOKABLE void dataNotice(const QString& name, const QVariant& value);
    Q_INVOKABLE void noticeOne();
    Q_INVOKABLE void noticeTwo();

private:
    bool fromShippedPage() const;

    QWebEnginePage& page_;
    ui::PanelHost& host_;
    QString pageFolder_;
};

// One panel's page view.
class PanelPageView : public ui::PanelView {
public:
    PanelPageView(QWidget& panel, QWebEngineProfile& profile, ui::PanelHost& host,
                  const QString& pageFolder, std::function<void()> gone);
    ~PanelPageView() override;

    QWidget& widget() override;
    void showPage(const QString& address) override;
    void reload() override;
    QUrl url() const override;

private:
    QString pageFolder_;
    QWebEngineView* view_;
    PanelPage* page_;
    QWebChannel* channel_;
    std::function<void()> gone_;
};

} // namespace plektaro::webengine
