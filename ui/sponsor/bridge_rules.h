#pragma once

#include <QString>
#include <QUrl>

namespace plektaro::ui {

// The rules that keep the sponsor panels safe. A panel's page talks to the program only while it
// is one of the shipped pages, and a panel goes only to shipped pages and web addresses.

// True for a file:// URL (no host) naming an existing file inside `pageFolder`, after every
// symbolic link and ".." is resolved. Query and fragment do not matter.
bool isShippedPage(const QUrl& url, const QString& pageFolder);

// True for a shipped page, or an http or https URL with a host. Everything else (javascript:,
// data:, about:, other files, other schemes) is refused.
bool mayNavigateTo(const QUrl& url, const QString& pageFolder);

} // namespace plektaro::ui
