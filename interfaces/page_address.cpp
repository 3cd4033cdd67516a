/*
 * Maps the fixed page addresses to file URLs and locates the program's data and plugin relative to
 * the executable. The paths are built as text, without checking that anything exists there.
 */
#include <plektaro/interfaces/page_address.h>

#include <plektaro/ui/text/text.h>

#include <QCoreApplication>
#include <QDir>

namespace plektaro::sponsor {

namespace {
QString besideProgram(const QString& relative) {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + relative);
}
} // namespace

QUrl pageUrl(const QString& address, const QString& pageFolder) {
    QString normalised = address;
    // Slashes are unified in a copy, because an address outside the fixed folder must reach QUrl
    // unchanged.
    normalised.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString fixed = text::toQString(FixedPageFolder);
    if (normalised.startsWith(fixed, Qt::CaseInsensitive)) {
        QString name = normalised.mid(fixed.size());
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return QUrl::fromLocalFile(QDir::cleanPath(pageFolder + QLatin1Char('/') + name));
    }
    // Strict parsing leaves a malformed address as an invalid URL.
    return QUrl(address, QUrl::StrictMode);
}

QString programPageFolder() {
    return besideProgram(QStringLiteral("../share/plektaro"));
}

QString enginePluginPath() {
    return besideProgram(QStringLiteral("../lib/plektaro/plektaro-webengine.so"));
}

} // namespace plektaro::sponsor
