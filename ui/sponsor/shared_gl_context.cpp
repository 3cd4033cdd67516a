#include <plektaro/ui/sponsor/shared_gl_context.h>

#include <QCoreApplication>
#include <QOpenGLContext>

#include <cstddef>
#include <cstring>
#include <memory>

#include <dlfcn.h>
#include <link.h>

// Private to QtGui but exported, and what Qt WebEngine itself calls: the one place this program
// reaches past Qt's public API (headers from Debian's qt6-base-private-dev).
#include <QtGui/private/qopenglcontext_p.h>

namespace plektaro::sponsor {

namespace {
QOpenGLContext* shared = nullptr;

// Under AddressSanitizer only: Mesa's software GL driver keeps a block of its own behind a static
// that nothing frees, and is unloaded as the program ends; LeakSanitizer then reports the block as
// leaked from a module no longer there, which no suppression can name. Kept loaded to the end,
// the driver still holds it when the check runs.
void keepGlDriversLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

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
    keepGlDriversLoaded();
    shared = context.release();
    qt_gl_set_global_share_context(shared);
    qAddPostRoutine(dropSharedContext);
    return true;
}

} // namespace plektaro::sponsor
