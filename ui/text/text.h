#pragma once

// Text from the program's tables (UTF-8 string views) as Qt text. Qt Core only and header-only,
// so that every Qt-side part can use it without linking the widgets: the sponsor page rules in
// the engine plugin and the content tool's drawing as well as the screens.
#include <QString>

#include <string_view>

namespace plektaro::text {

inline QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace plektaro::text
