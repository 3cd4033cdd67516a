#pragma once

// Text from the program's tables (UTF-8 string views) as Qt text. Qt Core only and header-only,
// so that every Qt-side part can use it without linking the widgets: the sponsor page rules in
// the engine plugin and the content tool's drawing as well as the screens.
#include <QString>
#include <QStringList>

#include <functional>
#include <string_view>

namespace plektaro::text {

inline QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The text of every entry of `texts`, in order: the items of a picker. `textOf` picks an
// entry's text (a member pointer such as &ScaleRow::name); by default the entry is the text.
template <class Texts, class TextOf = std::identity>
QStringList toQStringList(const Texts& texts, TextOf textOf = {}) {
    QStringList list;
    for (const auto& entry : texts)
        list.append(toQString(std::invoke(textOf, entry)));
    return list;
}

} // namespace plektaro::text
