#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace plektaro::sponsor {

// The rules that keep the sponsor panels safe. A panel shows only the shipped pages and pages of
// the sponsor's site; a page talks to the program only while it is one of the shipped pages.

// True for a file:// URL (no host) naming an existing file directly in `pageFolder` (not in a
// folder below it), after every symbolic link and ".." is resolved. Query and fragment do not
// matter.
bool isShippedPage(const QUrl& url, const QString& pageFolder);

// True for an http or https URL with the same scheme, host and port as `site`.
bool isOnSponsorSite(const QUrl& url, const QUrl& site);

// What a panel may show: a shipped page or a page of the sponsor's site. Everything else
// (other web addresses, javascript:, data:, about:, other files, other schemes) is refused.
bool mayShow(const QUrl& url, const QString& pageFolder, const QUrl& site);

// True for an http or https URL with a host: the only kind of address a panel hands to the
// user's own browser.
bool isWebAddress(const QUrl& url);

// True for what a page of the sponsor's site may load (its frames, scripts, styles, images,
// fonts, fetches and WebSockets): an address with the scheme, host and port of `site` or of one
// of `contentOrigins` (the sponsor's own content servers). A WebSocket counts as its page's
// scheme: ws as http, wss as https.
bool isSponsorContent(const QUrl& url, const QUrl& site, const QList<QUrl>& contentOrigins);

// What a frame inside a panel's page may show: what the panel may show, or a page of one of the
// sponsor's content servers.
bool mayFrame(const QUrl& url, const QString& pageFolder, const QUrl& site,
              const QList<QUrl>& contentOrigins);

} // namespace plektaro::sponsor
