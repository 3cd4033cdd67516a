/*
 * Decides by URL what a panel may show, frame or load. File pages are judged by their resolved
 * place on disk, web pages by scheme, host and port. The wider rules are built from these two
 * tests, so a change to either one reaches them all.
 */
#include <plektaro/interfaces/bridge_rules.h>

#include <QDir>
#include <QFileInfo>

namespace plektaro::sponsor {

namespace {
int portOf(const QUrl& url) {
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}
} // namespace

bool isShippedPage(const QUrl& url, const QString& pageFolder) {
    if (!url.isValid() || url.scheme() != QLatin1String("file") || !url.host().isEmpty())
        return false;
    const QString folder = QFileInfo(pageFolder).canonicalFilePath();
    // canonicalFilePath() is empty for a missing file, which then fails isFile(). A link inside
    // the folder that points elsewhere resolves to its target's folder and is refused.
    const QFileInfo page(QFileInfo(url.toLocalFile()).canonicalFilePath());
    return !folder.isEmpty() && page.isFile() && page.absolutePath() == folder;
}

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool isOnSponsorSite(const QUrl& url, const QUrl& site) {
    return isWebAddress(url) && isWebAddress(site) && url.scheme() == site.scheme() &&
           url.host() == site.host() && portOf(url) == portOf(site);
}

bool isSponsorContent(const QUrl& url, const QUrl& site, const QList<QUrl>& contentOrigins) {
    // Only the scheme of this copy changes. A wss address without a port is therefore compared as
    // https on 443.
    QUrl asPage = url;
    if (url.scheme() == QLatin1String("ws"))
        asPage.setScheme(QStringLiteral("http"));
    else if (url.scheme() == QLatin1String("wss"))
        asPage.setScheme(QStringLiteral("https"));
    if (isOnSponsorSite(asPage, site))
        return true;
    for (const QUrl& origin : contentOrigins)
        if (isOnSponsorSite(asPage, origin))
            return true;
    return false;
}

bool mayFrame(const QUrl& url, const QString& pageFolder, const QUrl& site,
              const QList<QUrl>& contentOrigins) {
    // The content origins widen the choice for web addresses only; any other scheme must pass as a
    // shipped page.
    return isWebAddress(url) ? isSponsorContent(url, site, contentOrigins)
                             : isShippedPage(url, pageFolder);
}

bool mayShow(const QUrl& url, const QString& pageFolder, const QUrl& site) {
    return isOnSponsorSite(url, site) || isShippedPage(url, pageFolder);
}

} // namespace plektaro::sponsor
