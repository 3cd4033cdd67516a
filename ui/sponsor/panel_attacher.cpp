#include <plektaro/ui/sponsor/panel_attacher.h>

#include <QList>
#include <QPointer>
#include <QTimer>

namespace plektaro::sponsor {

using namespace toolkit;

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

void queueForPageView(WebPanel& panel) {
    PanelAttacher::instance().add(&panel);
}

void setPanelEngine(PanelEngine* engine) {
    PanelAttacher::instance().engine = engine;
    PanelAttacher::instance().schedule();
}

PanelEngine* panelEngine() {
    return PanelAttacher::instance().engine;
}

} // namespace plektaro::sponsor
