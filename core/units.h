#pragma once

#include <cstddef>

namespace plektaro {

// Layout unit: 1/1440 inch. Every position and size in the program's layouts is in twips,
// measured from the top left corner of the containing window client area, frame or picture box.
using Twips = int;

// A guitar string, 1 to 6: 1 is the low E string (leftmost on the fretboard diagram, top
// picture on the tuner, tablature caption LOWE), 6 the high E string.
using StringIndex = int;
inline constexpr StringIndex FirstString = 1;
inline constexpr StringIndex LastString = 6;
inline constexpr int StringCount = 6;

// Where string s stands in a table of one entry per string, string 1 first.
constexpr std::size_t slotOf(StringIndex s) {
    return static_cast<std::size_t>(s - FirstString);
}

struct Point {
    Twips left;
    Twips top;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

} // namespace plektaro
