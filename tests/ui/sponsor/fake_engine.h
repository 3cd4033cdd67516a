/*
 * Turns the panels' calls into lists and counters that a test can compare. All views write to the
 * engine's one log, which keeps the order across panels, while each view keeps its own addresses
 * and reload count. The views refer to the engine, so it has to outlive them.
 */
#pragma once

#include <plektaro/ui/sponsor/panel_attacher.h>

#include <QStringList>
#include <QWidget>

#include <vector>

namespace plektaro::sponsor {

// A stand-in for the web engine: records what the panels ask of their views, and lets a test
// raise a page's notifications.
class FakeEngine : public PanelEngine {
public:
    class View : public PanelView {
    public:
        View(FakeEngine& engine, QWidget& panel, PanelHost& host)
            : engine_(engine)
            , widget_(new QWidget(&panel))
            , host_(host) {
            widget_->setObjectName(QStringLiteral("FakePageView"));
        }
        // The widget is also a child of the panel, so the view has to go before the panel deletes
        // its children.
        ~View() override { delete widget_; }

        QWidget& widget() override { return *widget_; }
        void showPage(const QString& address) override {
            addresses.append(address);
            engine_.log.append(QStringLiteral("show ") + address);
        }
        void reload() override { ++reloads; }
        // Before the first showPage() the index is -1, for which value() gives an empty text and
        // so an empty address.
        QUrl url() const override { return QUrl(addresses.value(addresses.size() - 1)); }

        PanelHost& host() { return host_; }

        QStringList addresses;
        int reloads = 0;

    private:
        FakeEngine& engine_;
        QWidget* widget_;
        PanelHost& host_;
    };

    void start(const QString& folder, const QUrl& site, const QList<QUrl>& origins) override {
        pageFolder = folder;
        sponsorSite = site;
        contentOrigins = origins;
    }
    PanelView* createView(QWidget& panel, PanelHost& host) override {
        log.append(QStringLiteral("create ") + panel.objectName());
        return new View(*this, panel, host);
    }

    QString pageFolder;
    QUrl sponsorSite;
    QList<QUrl> contentOrigins;
    QStringList log; // "create <panel>" and "show <address>", in the order asked
};

// The cast is unchecked: the panel must already have a view, and FakeEngine must have made it.
inline FakeEngine::View& fakeView(const toolkit::WebPanel& panel) {
    return static_cast<FakeEngine::View&>(*panel.view());
}

} // namespace plektaro::sponsor
