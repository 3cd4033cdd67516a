#pragma once

#include <plektaro/core/units.h>

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace plektaro {

// The two lists a chord belongs to, each shown by a picker of its own.
enum class ChordList { GToPower, CToF };

// The frets a finger marker can stand on, counted from the nut. The library's shapes reach fret 8.
inline constexpr int FirstFret = 1;
inline constexpr int LastFret = 12;

// How one string is shown on the fretboard diagram.
enum class CellKind {
    NotPlayed, // neither tick nor marker
    Open,      // the string's open-string box is ticked; no marker
    Fretted,   // a finger marker on `fret`; no tick
};

struct DiagramCell {
    CellKind kind = CellKind::NotPlayed;
    int fret = 0; // FirstFret..LastFret when Fretted, 0 otherwise

    static constexpr DiagramCell notPlayed() { return {CellKind::NotPlayed, 0}; }
    static constexpr DiagramCell open() { return {CellKind::Open, 0}; }
    static constexpr DiagramCell fretted(int fret) { return {CellKind::Fretted, fret}; }
    friend constexpr bool operator==(const DiagramCell&, const DiagramCell&) = default;
};

// One chord. The arrays hold string 1 (low E) at [0] to string 6 (high E) at [5]; cell() and
// caption() take the 1-based StringIndex, FirstString..LastString.
//
// The diagram and the tablature are two stored columns, not one computed from the other. They
// agree in every entry but two, where the screen shows each as stored: "Emaj7" has its D string
// (3) on fret 1 in the diagram but "2" in the tablature, and "A7sus4" leaves its B string (5)
// unplayed in the diagram but shows "3" in the tablature.
struct ChordEntry {
    std::string_view name; // exactly as the picker lists it
    ChordList list;
    std::array<DiagramCell, StringCount> diagram;
    // One symbol each: "-" not played, "0" open, "1".."8" a fret. The string-1 caption carries
    // a trailing blank ("3 ", "- ") in every entry except "Eadd9", whose caption is "0"; the
    // screen shows the blank as it is.
    std::array<std::string_view, StringCount> tablature;

    constexpr DiagramCell cell(StringIndex s) const { return diagram[slotOf(s)]; }
    constexpr std::string_view caption(StringIndex s) const { return tablature[slotOf(s)]; }
};

namespace detail {
constexpr DiagramCell cell(std::string_view symbol) {
    if (symbol == "x")
        return DiagramCell::notPlayed();
    if (symbol == "o")
        return DiagramCell::open();
    int fret = 0;
    for (char c : symbol) {
        if (c < '0' || c > '9')
            throw "a diagram cell is x, o or a fret number";
        fret = fret * 10 + (c - '0');
    }
    if (symbol.empty() || fret < FirstFret || fret > LastFret)
        throw "a diagram fret lies outside FirstFret..LastFret";
    return DiagramCell::fretted(fret);
}

// The six cells of a diagram written as in a chord book, string 1 first, one blank between
// cells: "x o 2 2 2 o" (x not played, o open, a number fretted). The library is constant-
// initialised, so a malformed text is a compile error.
constexpr std::array<DiagramCell, StringCount> cells(std::string_view text) {
    std::array<DiagramCell, StringCount> out{};
    std::size_t count = 0;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t blank = text.find(' ', begin);
        const std::size_t end = blank == std::string_view::npos ? text.size() : blank;
        if (count == out.size())
            throw "a diagram has six cells";
        out[count++] = cell(text.substr(begin, end - begin));
        if (end == text.size())
            break;
        begin = end + 1;
    }
    if (count != out.size())
        throw "a diagram has six cells";
    return out;
}
} // namespace detail

inline constexpr std::size_t GToPowerCount = 47;
inline constexpr std::size_t CToFCount = 50;
inline constexpr std::size_t ChordCount = GToPowerCount + CToFCount;

// Every chord of both pickers, each list in its picker's order, GToPower first.
// clang-format off
inline constexpr std::array<ChordEntry, ChordCount> ChordLibrary{{
    // name      list                  diagram, strings 1..6          tablature, strings 1..6
    // GToPower, picker order
    {"G Major",  ChordList::GToPower,  detail::cells("3 2 o o o 3"), {"3 ", "2", "0", "0", "0", "3"}},
    {"Gmaj7",    ChordList::GToPower,  detail::cells("3 2 o o o 2"), {"3 ", "2", "0", "0", "0", "2"}},
    {"G7",       ChordList::GToPower,  detail::cells("3 2 o o o 1"), {"3 ", "2", "0", "0", "0", "1"}},
    {"Gsus4",    ChordList::GToPower,  detail::cells("3 5 5 5 3 3"), {"3 ", "5", "5", "5", "3", "3"}},
    {"G7sus4",   ChordList::GToPower,  detail::cells("3 5 3 5 3 3"), {"3 ", "5", "3", "5", "3", "3"}},
    {"G Minor",  ChordList::GToPower,  detail::cells("3 5 5 3 3 3"), {"3 ", "5", "5", "3", "3", "3"}},
    {"Gm7",      ChordList::GToPower,  detail::cells("3 5 3 3 3 3"), {"3 ", "5", "3", "3", "3", "3"}},
    {"Gm7b5",    ChordList::GToPower,  detail::cells("x x 5 6 6 6"), {"- ", "-", "5", "6", "6", "6"}},
    {"Gadd9",    ChordList::GToPower,  detail::cells("x x 5 4 3 5"), {"- ", "-", "5", "4", "3", "5"}},
    {"Gdim",     ChordList::GToPower,  detail::cells("x x 2 3 2 3"), {"- ", "-", "2", "3", "2", "3"}},
    {"A Major",  ChordList::GToPower,  detail::cells("x o 2 2 2 o"), {"- ", "0", "2", "2", "2", "0"}},
    {"Amaj7",    ChordList::GToPower,  detail::cells("x o 2 1 2 o"), {"- ", "0", "2", "1", "2", "0"}},
    {"A7",       ChordList::GToPower,  detail::cells("x o 2 o 2 o"), {"- ", "0", "2", "0", "2", "0"}},
    {"Asus4",    ChordList::GToPower,  detail::cells("x o 2 2 3 o"), {"- ", "0", "2", "2", "3", "0"}},
    // B string: diagram not played, tablature "3"
    {"A7sus4",   ChordList::GToPower,  detail::cells("x o 2 o x o"), {"- ", "0", "2", "0", "3", "0"}},
    {"A Minor",  ChordList::GToPower,  detail::cells("x o 2 2 1 o"), {"- ", "0", "2", "2", "1", "0"}},
    {"Am7",      ChordList::GToPower,  detail::cells("x o 2 o 1 o"), {"- ", "0", "2", "0", "1", "0"}},
    {"Am7b5",    ChordList::GToPower,  detail::cells("x o 1 o 1 x"), {"- ", "0", "1", "0", "1", "-"}},
    {"Aadd9",    ChordList::GToPower,  detail::cells("x o 2 2 o o"), {"- ", "0", "2", "2", "0", "0"}},
    {"Adim",     ChordList::GToPower,  detail::cells("x x 7 8 7 8"), {"- ", "-", "7", "8", "7", "8"}},
    {"Bb Major", ChordList::GToPower,  detail::cells("x 1 3 3 3 x"), {"- ", "1", "3", "3", "3", "-"}},
    {"Bbmaj7",   ChordList::GToPower,  detail::cells("x 1 3 2 3 1"), {"- ", "1", "3", "2", "3", "1"}},
    {"Bb7",      ChordList::GToPower,  detail::cells("x 1 3 1 3 1"), {"- ", "1", "3", "1", "3", "1"}},
    {"Bbsus4",   ChordList::GToPower,  detail::cells("x 1 3 3 4 x"), {"- ", "1", "3", "3", "4", "-"}},
    {"Bb7sus4",  ChordList::GToPower,  detail::cells("x 1 3 1 4 1"), {"- ", "1", "3", "1", "4", "1"}},
    {"Bb Minor", ChordList::GToPower,  detail::cells("x 1 3 3 2 1"), {"- ", "1", "3", "3", "2", "1"}},
    {"Bbm7",     ChordList::GToPower,  detail::cells("x 1 3 1 2 1"), {"- ", "1", "3", "1", "2", "1"}},
    {"Bbm7b5",   ChordList::GToPower,  detail::cells("x 1 x 1 2 o"), {"- ", "1", "-", "1", "2", "0"}},
    {"Bbadd9",   ChordList::GToPower,  detail::cells("x 1 3 3 1 1"), {"- ", "1", "3", "3", "1", "1"}},
    {"Bbdim",    ChordList::GToPower,  detail::cells("x 1 2 o 2 x"), {"- ", "1", "2", "0", "2", "-"}},
    {"B Major",  ChordList::GToPower,  detail::cells("x 2 4 4 4 x"), {"- ", "2", "4", "4", "4", "-"}},
    {"Bmaj7",    ChordList::GToPower,  detail::cells("x 2 4 3 4 2"), {"- ", "2", "4", "3", "4", "2"}},
    {"B7",       ChordList::GToPower,  detail::cells("x 2 1 2 o 2"), {"- ", "2", "1", "2", "0", "2"}},
    {"Bsus4",    ChordList::GToPower,  detail::cells("x 2 4 4 5 x"), {"- ", "2", "4", "4", "5", "-"}},
    {"B7sus4",   ChordList::GToPower,  detail::cells("x 2 4 2 5 2"), {"- ", "2", "4", "2", "5", "2"}},
    {"B Minor",  ChordList::GToPower,  detail::cells("x 2 4 4 3 2"), {"- ", "2", "4", "4", "3", "2"}},
    {"Bm7",      ChordList::GToPower,  detail::cells("x 2 4 2 3 2"), {"- ", "2", "4", "2", "3", "2"}},
    {"Bm7b5",    ChordList::GToPower,  detail::cells("x 2 x 2 3 1"), {"- ", "2", "-", "2", "3", "1"}},
    {"Badd9",    ChordList::GToPower,  detail::cells("x 2 4 4 2 2"), {"- ", "2", "4", "4", "2", "2"}},
    {"Bdim",     ChordList::GToPower,  detail::cells("x x o 1 o 1"), {"- ", "-", "0", "1", "0", "1"}},
    {"Ano3rd",   ChordList::GToPower,  detail::cells("x o 2 2 x x"), {"- ", "0", "2", "2", "-", "-"}},
    {"Bno3rd",   ChordList::GToPower,  detail::cells("x 2 4 4 x x"), {"- ", "2", "4", "4", "-", "-"}},
    {"Cno3rd",   ChordList::GToPower,  detail::cells("x 3 5 5 x x"), {"- ", "3", "5", "5", "-", "-"}},
    {"Dno3rd",   ChordList::GToPower,  detail::cells("x 5 7 7 x x"), {"- ", "5", "7", "7", "-", "-"}},
    {"Eno3rd",   ChordList::GToPower,  detail::cells("o 2 2 x x x"), {"0 ", "2", "2", "-", "-", "-"}},
    {"Fno3rd",   ChordList::GToPower,  detail::cells("1 3 3 x x x"), {"1 ", "3", "3", "-", "-", "-"}},
    {"Gno3rd",   ChordList::GToPower,  detail::cells("3 x o o 3 3"), {"3 ", "-", "0", "0", "3", "3"}},
    // CToF, picker order
    {"C Major",  ChordList::CToF,      detail::cells("x 3 2 o 1 o"), {"- ", "3", "2", "0", "1", "0"}},
    {"Cmaj7",    ChordList::CToF,      detail::cells("x 3 2 o o o"), {"- ", "3", "2", "0", "0", "0"}},
    {"C7",       ChordList::CToF,      detail::cells("x 3 2 3 1 o"), {"- ", "3", "2", "3", "1", "0"}},
    {"Csus4",    ChordList::CToF,      detail::cells("x 3 3 o 1 1"), {"- ", "3", "3", "0", "1", "1"}},
    {"C7sus4",   ChordList::CToF,      detail::cells("x 3 5 3 6 3"), {"- ", "3", "5", "3", "6", "3"}},
    {"C Minor",  ChordList::CToF,      detail::cells("x 3 5 5 4 3"), {"- ", "3", "5", "5", "4", "3"}},
    {"Cm7",      ChordList::CToF,      detail::cells("x 3 5 3 4 3"), {"- ", "3", "5", "3", "4", "3"}},
    {"Cm7b5",    ChordList::CToF,      detail::cells("x 3 x 3 4 2"), {"- ", "3", "-", "3", "4", "2"}},
    {"Cadd9",    ChordList::CToF,      detail::cells("x 3 2 o 3 o"), {"- ", "3", "2", "0", "3", "0"}},
    {"Cdim",     ChordList::CToF,      detail::cells("x x 1 2 1 2"), {"- ", "-", "1", "2", "1", "2"}},
    {"D Major",  ChordList::CToF,      detail::cells("x x o 2 3 2"), {"- ", "-", "0", "2", "3", "2"}},
    {"Dmaj7",    ChordList::CToF,      detail::cells("x x o 2 2 2"), {"- ", "-", "0", "2", "2", "2"}},
    {"D7",       ChordList::CToF,      detail::cells("x x o 2 1 2"), {"- ", "-", "0", "2", "1", "2"}},
    {"Dsus4",    ChordList::CToF,      detail::cells("x x o 2 3 3"), {"- ", "-", "0", "2", "3", "3"}},
    {"D7sus4",   ChordList::CToF,      detail::cells("x x o 2 1 3"), {"- ", "-", "0", "2", "1", "3"}},
    {"D Minor",  ChordList::CToF,      detail::cells("x x o 2 3 1"), {"- ", "-", "0", "2", "3", "1"}},
    {"Dm7",      ChordList::CToF,      detail::cells("x x o 2 1 1"), {"- ", "-", "0", "2", "1", "1"}},
    {"Dm7b5",    ChordList::CToF,      detail::cells("x x o 1 1 1"), {"- ", "-", "0", "1", "1", "1"}},
    {"Dadd9",    ChordList::CToF,      detail::cells("x x o 2 3 o"), {"- ", "-", "0", "2", "3", "0"}},
    {"Ddim",     ChordList::CToF,      detail::cells("x x o 1 o 1"), {"- ", "-", "0", "1", "0", "1"}},
    {"E Major",  ChordList::CToF,      detail::cells("o 2 2 1 o o"), {"0 ", "2", "2", "1", "0", "0"}},
    // D string: diagram fret 1, tablature "2"
    {"Emaj7",    ChordList::CToF,      detail::cells("x x 1 4 4 4"), {"- ", "-", "2", "4", "4", "4"}},
    {"E7",       ChordList::CToF,      detail::cells("o 2 o 1 o o"), {"0 ", "2", "0", "1", "0", "0"}},
    {"Esus4",    ChordList::CToF,      detail::cells("o 2 2 2 o o"), {"0 ", "2", "2", "2", "0", "0"}},
    {"E7sus4",   ChordList::CToF,      detail::cells("o 2 o 2 o o"), {"0 ", "2", "0", "2", "0", "0"}},
    {"E Minor",  ChordList::CToF,      detail::cells("o 2 2 o o o"), {"0 ", "2", "2", "0", "0", "0"}},
    {"Em7",      ChordList::CToF,      detail::cells("o 2 o o o o"), {"0 ", "2", "0", "0", "0", "0"}},
    {"Em7b5",    ChordList::CToF,      detail::cells("x x 2 3 3 3"), {"- ", "-", "2", "3", "3", "3"}},
    // string-1 caption without its blank
    {"Eadd9",    ChordList::CToF,      detail::cells("o 2 2 1 o 2"), {"0",  "2", "2", "1", "0", "2"}},
    {"Edim",     ChordList::CToF,      detail::cells("x x 2 3 2 3"), {"- ", "-", "2", "3", "2", "3"}},
    {"F Major",  ChordList::CToF,      detail::cells("1 3 3 2 1 1"), {"1 ", "3", "3", "2", "1", "1"}},
    {"Fmaj7",    ChordList::CToF,      detail::cells("x x 3 2 1 o"), {"- ", "-", "3", "2", "1", "0"}},
    {"F7",       ChordList::CToF,      detail::cells("1 3 1 2 1 1"), {"1 ", "3", "1", "2", "1", "1"}},
    {"Fsus4",    ChordList::CToF,      detail::cells("1 3 3 3 1 1"), {"1 ", "3", "3", "3", "1", "1"}},
    {"F7sus4",   ChordList::CToF,      detail::cells("1 3 1 3 1 1"), {"1 ", "3", "1", "3", "1", "1"}},
    {"F Minor",  ChordList::CToF,      detail::cells("1 3 3 1 1 1"), {"1 ", "3", "3", "1", "1", "1"}},
    {"Fm7",      ChordList::CToF,      detail::cells("1 3 1 1 1 1"), {"1 ", "3", "1", "1", "1", "1"}},
    {"Fm7b5",    ChordList::CToF,      detail::cells("x x 3 4 4 4"), {"- ", "-", "3", "4", "4", "4"}},
    {"Fadd9",    ChordList::CToF,      detail::cells("x x 3 2 1 3"), {"- ", "-", "3", "2", "1", "3"}},
    {"Fdim",     ChordList::CToF,      detail::cells("x x 3 4 3 4"), {"- ", "-", "3", "4", "3", "4"}},
    {"F# Major", ChordList::CToF,      detail::cells("2 4 4 3 2 2"), {"2 ", "4", "4", "3", "2", "2"}},
    {"F#maj7",   ChordList::CToF,      detail::cells("x x 4 6 6 6"), {"- ", "-", "4", "6", "6", "6"}},
    {"F#7",      ChordList::CToF,      detail::cells("2 4 2 3 2 2"), {"2 ", "4", "2", "3", "2", "2"}},
    {"F#sus4",   ChordList::CToF,      detail::cells("2 4 4 4 2 2"), {"2 ", "4", "4", "4", "2", "2"}},
    {"F#7sus4",  ChordList::CToF,      detail::cells("2 4 2 4 2 2"), {"2 ", "4", "2", "4", "2", "2"}},
    {"F# Minor", ChordList::CToF,      detail::cells("2 4 4 2 2 2"), {"2 ", "4", "4", "2", "2", "2"}},
    {"F#m7",     ChordList::CToF,      detail::cells("2 4 2 2 2 2"), {"2 ", "4", "2", "2", "2", "2"}},
    {"F#m7b5",   ChordList::CToF,      detail::cells("2 x 2 2 1 o"), {"2 ", "-", "2", "2", "1", "0"}},
    {"F#add9",   ChordList::CToF,      detail::cells("x x 4 3 2 4"), {"- ", "-", "4", "3", "2", "4"}},
    {"F#dim",    ChordList::CToF,      detail::cells("x x 4 5 4 5"), {"- ", "-", "4", "5", "4", "5"}},
}};
// clang-format on

// The entries of one list, in picker order. Each list is one contiguous block of ChordLibrary.
constexpr std::span<const ChordEntry> chordsOf(ChordList list) {
    const std::span<const ChordEntry> all{ChordLibrary};
    return list == ChordList::GToPower ? all.first(GToPowerCount) : all.subspan(GToPowerCount);
}

// The names of one list, in picker order: what the picker offers.
std::vector<std::string_view> chordNames(ChordList list);

// The entry of `list` whose name equals `text`, or nullptr when there is none. The comparison
// is exact: case-sensitive, over the whole text, blanks included, no prefix match. The other
// list is never searched. The pointer stays valid for the life of the program.
const ChordEntry* findChord(ChordList list, std::string_view text);

} // namespace plektaro
