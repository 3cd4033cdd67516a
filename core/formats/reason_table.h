#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plektaro {

// Whether `rows`, a table of reasons for a file's problems, holds exactly one row for each
// enumerator of its problem enum, in the enum's order: row i is about enumerator i, and the last
// row about `last`, the enum's last enumerator. Every row after the first (None, no problem)
// must give a reason. For a static_assert beside the table.
template <class Row, std::size_t N, class Problem>
constexpr bool oneRowPerProblem(const std::array<Row, N>& rows, Problem last) {
    if (N != static_cast<std::size_t>(last) + 1)
        return false;
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(rows[i].problem) != i || (i > 0 && rows[i].reason.empty()))
            return false;
    return true;
}

// `reason` with each name in braces, such as {max MiB}, replaced by what `valueOf(name)` gives
// for it; a name it gives nothing for (std::nullopt) stays as it is, for a test to see.
template <class ValueOf> std::string fillIn(std::string_view reason, ValueOf valueOf) {
    std::string text;
    std::size_t from = 0;
    for (std::size_t open; (open = reason.find('{', from)) != std::string_view::npos;) {
        const std::size_t close = reason.find('}', open);
        const std::optional<std::string> value = valueOf(reason.substr(open + 1, close - open - 1));
        text += reason.substr(from, open - from);
        text += value ? *value : std::string(reason.substr(open, close + 1 - open));
        from = close + 1;
    }
    text += reason.substr(from);
    return text;
}

} // namespace plektaro
