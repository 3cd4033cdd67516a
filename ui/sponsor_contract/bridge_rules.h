#pragma once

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
// user's own browser, and the only kind a page's frames may load.
bool isWebAddress(const QUrl& url);

} // namespace plektaro::sponsor
