#pragma once

namespace plektaro::sponsor {

// Qt WebEngine draws through one global OpenGL context that every other context shares. Qt makes
// it itself when Qt::AA_ShareOpenGLContexts is set before the application starts, but that puts
// the GL start-up in front of the first paint; the engine's own start-up makes it only when the
// engine is linked into the program. Our engine is a plugin loaded after the first paint, so we
// make that context here, just before loading it: without one, an engine started from a plugin
// crashes on its first page. Returns whether there is such a context now.
bool shareOpenGLContextWithTheEngine();

} // namespace plektaro::sponsor
