#pragma once

// Checks the program's constexpr tables prove about themselves in static_asserts.

#include <cstddef>

namespace plektaro {

// Whether no two rows of `rows` have the same `key(row)`.
template <typename Rows, typename Key> constexpr bool allDistinct(const Rows& rows, Key key) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            if (key(rows[i]) == key(rows[j]))
                return false;
    return true;
}

} // namespace plektaro
