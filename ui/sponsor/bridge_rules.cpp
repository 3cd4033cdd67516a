/*
 * Decides by scheme, host and resolved path which URLs count as shipped pages and where a panel
 * may go.
 */
#include "bridge_rules.h"

#include <QDir>
#include <QFileInfo>

namespace plektaro::ui {

bool isShippedPage(const QUrl& url, const QString& pageFolder) {
    if (!url.isValid() || url.scheme() != QLatin1String("file") || !url.host().isEmpty())
        return false;
    const QString folder = QFileInfo(pageFolder).canonicalFilePath();
    const QFileInfo page(url.toLocalFile());
    const QString path = page.canonicalFilePath(); // empty when the file does not exist
    return !folder.isEmpty() && page.isFile() && path.startsWith(folder + QLatin1Char('/'));
}

bool mayNavigateTo(const QUrl& url, const QString& pageFolder) {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return isShippedPage(url, pageFolder);
}

} // namespace plektaro::ui
