#pragma once

#include <QString>
#include <QStringList>

namespace plektaro::sponsor {

// What decides whether the web engine can start. Started as root with its sandbox on, the engine
// ends the whole process at once (its reason goes out at a log level the program silences), so
// the program asks first. (Without user namespaces and without the sandbox's setuid helper, as an
// ordinary user, the engine of Debian 12 starts all the same: its renderers then run under its
// system call filter alone.)
struct SandboxFacts {
    bool root = false;                  // the effective user is root
    bool disabledByEnvironment = false; // QTWEBENGINE_DISABLE_SANDBOX is set, to anything
    bool flagsFromEnvironment = false;  // QTWEBENGINE_CHROMIUM_FLAGS is set
    QString environmentFlags;           // its value
    QStringList arguments;              // the program's command line, its name first
};

// This process, as the engine would find it if it started now (call it after
// setEngineEnvironment(), which sets QTWEBENGINE_CHROMIUM_FLAGS).
SandboxFacts sandboxFacts();

// Why the engine would not start, in one line for the user, or an empty text when it would.
// The sandbox is off through QTWEBENGINE_DISABLE_SANDBOX, or --no-sandbox among the flags the
// engine reads: those of QTWEBENGINE_CHROMIUM_FLAGS when it is set (the command line is then
// ignored), else those after --webEngineArgs on the command line. With it on, the engine does
// not run as root.
QString engineStartRefusal(const SandboxFacts& facts);

} // namespace plektaro::sponsor
