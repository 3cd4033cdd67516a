#include <plektaro/ui/sponsor/engine_sandbox.h>

#include <QCoreApplication>
#include <QRegularExpression>

#include <unistd.h>

namespace plektaro::sponsor {

namespace {

// Matches "-no-sandbox" and "--no-sandbox=1" but not "--no-sandbox-x", as the pattern is anchored
// at both ends.
bool turnsTheSandboxOff(const QStringList& flags) {
    // Chromium takes a switch with one dash or two, with or without a value.
    static const QRegularExpression noSandbox(QStringLiteral("^--?no-sandbox(=.*)?$"));
    for (const QString& flag : flags)
        if (noSandbox.match(flag).hasMatch())
            return true;
    return false;
}

// What of the command line the engine reads: only the arguments after --webEngineArgs (any
// case), which separates the program's own arguments from the engine's; none without it.
QStringList engineArguments(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (arguments[i].compare(QLatin1String("--webEngineArgs"), Qt::CaseInsensitive) == 0)
            return arguments.mid(i + 1);
    return {};
}

// The flags the engine reads: QTWEBENGINE_CHROMIUM_FLAGS when it is set, else the command line's.
QStringList engineFlags(const SandboxFacts& facts) {
    return facts.flagsFromEnvironment ? facts.environmentFlags.split(QLatin1Char(' '))
                                      : engineArguments(facts.arguments);
}

} // namespace

SandboxFacts sandboxFacts() {
    SandboxFacts facts;
    facts.root = geteuid() == 0;
    facts.disabledByEnvironment = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    facts.flagsFromEnvironment = qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS");
    facts.environmentFlags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS");
    facts.arguments = QCoreApplication::arguments();
    return facts;
}

QString engineStartRefusal(const SandboxFacts& facts) {
    if (!facts.root || facts.disabledByEnvironment || turnsTheSandboxOff(engineFlags(facts)))
        return {};
    QString why = QStringLiteral("the web engine does not run as root inside its sandbox; run "
                                 "Plektaro as an ordinary user, or set "
                                 "QTWEBENGINE_DISABLE_SANDBOX=1 to run the engine without its "
                                 "sandbox");
    if (turnsTheSandboxOff(facts.arguments.mid(1)))
        why += QStringLiteral(" (the engine takes no flags from the command line: they go in "
                              "QTWEBENGINE_CHROMIUM_FLAGS)");
    return why;
}

} // namespace plektaro::sponsor
