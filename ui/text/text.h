#pragma once

// Text from the program's tables (UTF-8 string views) as Qt text. Qt Core only and header-only,
// so that every Qt-side part can use it without linking the widgets: the sponsor page rules in
// the engine plugin and the content tool's drawing as well as the screens.
#include <QString>
#include <QStringList>

#include <string_view>

namespace plektaro::text {

inline QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Every text of `texts`, a range of string views, in order: the items of a picker.
template <class Texts> QStringList toQStringList(const Texts& texts) {
    QStringList list;
    for (std::string_view text : texts)
        list.append(toQString(text));
    return list;
}

} // namespace plektaro::text
