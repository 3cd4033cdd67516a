#pragma once

#include <array>
#include <cstddef>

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

} // namespace plektaro
