#include "shared_gl_context.h"

#include <QCoreApplication>
#include <QOpenGLContext>

#include <memory>

// Private to QtGui but exported, and what Qt WebEngine itself calls: the one place this program
// reaches past Qt's public API (headers from Debian's qt6-base-private-dev).
#include <QtGui/private/qopenglcontext_p.h>

namespace plektaro::sponsor {

namespace {
QOpenGLContext* shared = nullptr;

// Runs as the application ends, after the engine's own clean-up (routines run newest first).
void dropSharedContext() {
    qt_gl_set_global_share_context(nullptr);
    delete shared;
    shared = nullptr;
}
} // namespace

bool shareOpenGLContextWithTheEngine() {
    if (qt_gl_global_share_context())
        return true;
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create())
        return false;
    shared = context.release();
    qt_gl_set_global_share_context(shared);
    qAddPostRoutine(dropSharedContext);
    return true;
}

} // namespace plektaro::sponsor
