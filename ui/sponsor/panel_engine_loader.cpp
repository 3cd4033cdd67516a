#include <plektaro/ui/sponsor/panel_engine_loader.h>

#include <plektaro/interfaces/page_address.h>
#include <plektaro/ui/diagnostics/diagnostics.h>
#include <plektaro/ui/sponsor/engine_sandbox.h>
#include <plektaro/ui/sponsor/panel_attacher.h>
#include <plektaro/ui/sponsor/shared_gl_context.h>
#include <plektaro/ui/sponsor/sponsor_panels.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QPluginLoader>
#include <QTimer>

#include <dlfcn.h>

#include <thread>

namespace plektaro::sponsor {

using namespace toolkit;

namespace {

// One load of the engine, from the worker thread's dlopen to setPanelEngine(). It belongs to the
// application, so a program that ends during the load waits for the worker first.
class EngineLoad : public QObject {
public:
    EngineLoad(QString pluginPath, QString pageFolder, EngineLoaded loaded)
        : QObject(QCoreApplication::instance())
        , pluginPath_(std::move(pluginPath))
        , pageFolder_(std::move(pageFolder))
        , loaded_(std::move(loaded)) {}

    ~EngineLoad() override {
        if (worker_.joinable())
            worker_.join();
    }

    void begin() {
        setEngineEnvironment();
        if (const QString refusal = engineStartRefusal(sandboxFacts()); !refusal.isEmpty())
            return finish(nullptr, refusal);
        if (!shareOpenGLContextWithTheEngine())
            return finish(nullptr, QStringLiteral("no OpenGL context to share with the engine"));
        const QByteArray path = pluginPath_.toLocal8Bit();
        worker_ = std::thread([this, path] {
            // Loading and relocating the engine's libraries and running their start-up code
            // takes a good part of a second: off the UI thread it costs the screen nothing.
            // The handle stays open for the life of the process.
            void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
            const QString error = handle ? QString() : QString::fromLocal8Bit(dlerror());
            QMetaObject::invokeMethod(
                this, [this, error] { opened(error); }, Qt::QueuedConnection);
        });
    }

private:
    void opened(const QString& error) {
        worker_.join();
        if (!error.isEmpty())
            return finish(nullptr, error);
        QPluginLoader plugin(pluginPath_);
        plugin.setLoadHints(QLibrary::PreventUnloadHint);
        auto* engine = qobject_cast<PanelEngine*>(plugin.instance());
        if (!engine)
            return finish(nullptr, plugin.errorString());
        QTimer::singleShot(0, this, [this, engine] {
            engine->start(pageFolder_, QUrl(sponsorSiteAddress()), sponsorContentOrigins());
            QTimer::singleShot(0, this, [this, engine] {
                setPanelEngine(engine);
                finish(engine, {});
            });
        });
    }

    void finish(PanelEngine* engine, const QString& error) {
        if (loaded_)
            loaded_(engine, error);
        deleteLater();
    }

    QString pluginPath_;
    QString pageFolder_;
    EngineLoaded loaded_;
    std::thread worker_;
};

// Waits for the first paint of the watched widget, then for the slide-in to end.
class AfterFirstPaint : public QObject {
public:
    explicit AfterFirstPaint(QWidget& watched)
        : QObject(&watched) {
        watched.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(EngineDelayAfterFirstPaintMs, QCoreApplication::instance(), [] {
                loadPanelEngine(enginePluginPath(), programPageFolder(),
                                [](PanelEngine* engine, const QString& error) {
                                    if (!engine)
                                        qCWarning(diagnostics::sponsorLog,
                                                  "Plektaro: sponsor panels stay empty: %s",
                                                  qPrintable(error));
                                });
            });
            deleteLater();
        }
        return false;
    }
};

} // namespace

void setEngineEnvironment() {
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                "--renderer-process-limit=1 --site-per-process --log-level=3");
    // The engine's views are the program's only Qt Quick scenes. Drawn in software, two small
    // panels cost little, and no GL set-up can fail and retry (under Xvfb a page took seconds).
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    // The engine describes its start-up at info level; the program keeps quiet. A
    // QT_LOGGING_RULES of the user's still wins.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

void loadPanelEngine(const QString& pluginPath, const QString& pageFolder, EngineLoaded loaded) {
    (new EngineLoad(pluginPath, pageFolder, std::move(loaded)))->begin();
}

void startPanelEngine(Form& firstScreen) {
    new AfterFirstPaint(firstScreen.client());
}

} // namespace plektaro::sponsor
