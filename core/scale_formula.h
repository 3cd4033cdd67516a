#pragma once

#include <plektaro/core/pitch.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace plektaro {

// A scale written as guitarists write it: its degrees above the tonic, "1 2 b3 4 5 6 b7".

// A scale degree: "b3" is the minor third, "#4" the raised fourth.
struct Degree {
    int number;     // 1..7
    int alteration; // -1 flat, 0 natural, +1 sharp
};

// Semitones of a degree above the tonic: the major scale's degree, raised or lowered.
constexpr int semitonesOf(Degree d) {
    return NaturalPitchClasses[static_cast<std::size_t>(d.number - 1)] + d.alteration;
}

// A formula split into its degrees; size 0 when the text is malformed.
struct DegreeList {
    std::array<Degree, LettersPerOctave> items{};
    std::size_t size = 0;
};

// Parses a formula such as "1 2 b3 4 5 b6 b7": degrees separated by single spaces, each an
// optional 'b' or '#' followed by a digit 1..7, at most seven of them.
constexpr DegreeList parseFormula(std::string_view formula) {
    DegreeList list;
    const DegreeList malformed;
    std::size_t at = 0;
    while (at < formula.size()) {
        if (list.size == list.items.size())
            return malformed;
        int alteration = 0;
        if (formula[at] == 'b' || formula[at] == '#') {
            alteration = formula[at] == 'b' ? -1 : 1;
            ++at;
        }
        if (at >= formula.size() || formula[at] < '1' || formula[at] > '7')
            return malformed;
        list.items[list.size++] = {formula[at] - '0', alteration};
        ++at;
        if (at < formula.size() && (formula[at] != ' ' || ++at == formula.size()))
            return malformed;
    }
    return list;
}

// Starts with the tonic, semitones rising within one octave, degree numbers never falling
// (the blues has its flat fifth and its fifth on the same degree).
constexpr bool formulaWellFormed(std::string_view formula) {
    const DegreeList list = parseFormula(formula);
    if (list.size == 0 || list.items[0].number != 1 || list.items[0].alteration != 0)
        return false;
    for (std::size_t i = 1; i < list.size; ++i) {
        const Degree& before = list.items[i - 1];
        const Degree& now = list.items[i];
        if (now.number < before.number || semitonesOf(now) <= semitonesOf(before) ||
            semitonesOf(now) >= SemitonesPerOctave)
            return false;
    }
    return true;
}

// The seven-note modes of the major scale. Semitones above the tonic in the comments.
inline constexpr std::string_view Ionian = "1 2 3 4 5 6 7";       // 0 2 4 5 7 9 11
inline constexpr std::string_view Dorian = "1 2 b3 4 5 6 b7";     // 0 2 3 5 7 9 10
inline constexpr std::string_view Phrygian = "1 b2 b3 4 5 b6 b7"; // 0 1 3 5 7 8 10
inline constexpr std::string_view Lydian = "1 2 3 #4 5 6 7";      // 0 2 4 6 7 9 11
inline constexpr std::string_view Mixolydian = "1 2 3 4 5 6 b7";  // 0 2 4 5 7 9 10
inline constexpr std::string_view Aeolian = "1 2 b3 4 5 b6 b7";   // 0 2 3 5 7 8 10

constexpr bool isSevenNoteMode(std::string_view formula) {
    return formulaWellFormed(formula) && parseFormula(formula).size == LettersPerOctave;
}

static_assert(isSevenNoteMode(Ionian) && isSevenNoteMode(Dorian) && isSevenNoteMode(Phrygian) &&
              isSevenNoteMode(Lydian) && isSevenNoteMode(Mixolydian) && isSevenNoteMode(Aeolian));
static_assert(!formulaWellFormed("") && !formulaWellFormed("2 3") && !formulaWellFormed("1 3 2") &&
              !formulaWellFormed("1  2") && !formulaWellFormed("1 2 ") &&
              !formulaWellFormed("1 x"));

} // namespace plektaro
