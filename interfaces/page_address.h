#pragma once

#include <QString>
#include <QUrl>

#include <string_view>

namespace plektaro::sponsor {

// The sponsor pages' addresses as the screens name them. They stay these fixed Windows paths;
// pageUrl() finds the pages in the program's data folder.
inline constexpr std::string_view FixedPageFolder = R"(C:\Program Files\Plektaro\)";
inline constexpr std::string_view LeftPanelPage = R"(C:\Program Files\Plektaro\index.htm)";
inline constexpr std::string_view RightPanelPage = R"(C:\Program Files\Plektaro\test002.htm)";

static_assert(LeftPanelPage.starts_with(FixedPageFolder));
static_assert(RightPanelPage.starts_with(FixedPageFolder));

// The one mapping from a page address as the program names it to the URL a panel loads: an
// address under the fixed folder (letters in any case, either slash) becomes the file of that
// name in `pageFolder`; any other text is taken as a URL as it stands (whether a panel may go
// there is for mayShow() to say).
QUrl pageUrl(const QString& address, const QString& pageFolder);

// The folder that holds the shipped pages: <folder of the executable>/../share/plektaro, so the
// build tree and an installed copy both work without configuration.
QString programPageFolder();

// The web engine plugin: <folder of the executable>/../lib/plektaro/plektaro-webengine.so.
QString enginePluginPath();

} // namespace plektaro::sponsor
