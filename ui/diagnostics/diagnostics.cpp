/*
 * Hooks Qt's message handling with writeLine, which prints the family's messages itself and passes
 * others to the replaced handler kept in qtHandler.
 */
#include <plektaro/ui/diagnostics/diagnostics.h>

#include <cstdio>
#include <string_view>

namespace plektaro::diagnostics {

Q_LOGGING_CATEGORY(sponsorLog, "plektaro.sponsor")

namespace {

// The final dot keeps a category such as "plektarox" out.
constexpr std::string_view Family = "plektaro.";

QtMessageHandler qtHandler = nullptr;

void writeLine(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && std::string_view(context.category).starts_with(Family)) {
        const QByteArray line = (message + QLatin1Char('\n')).toLocal8Bit();
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
        return;
    }
    qtHandler(type, context, message);
}

} // namespace

void installDiagnostics() {
    // Runs once: a second install would store writeLine itself in qtHandler, and foreign messages
    // would recurse endlessly.
    static const bool installed = (qtHandler = qInstallMessageHandler(writeLine), true);
    (void)installed;
}

} // namespace plektaro::diagnostics
