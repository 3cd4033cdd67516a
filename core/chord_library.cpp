#include <plektaro/core/chord_library.h>

#include <plektaro/core/table_checks.h>

#include <algorithm>

namespace plektaro {

namespace {

// The highest fret any shape of the library uses; a tablature caption is a single character.
constexpr char HighestCaptionFret = '8';

// The one entry whose string-1 caption has no trailing blank.
constexpr std::string_view UnblankedCaptionChord = "Eadd9";

constexpr std::size_t countOf(ChordList list) {
    return static_cast<std::size_t>(
        std::count_if(ChordLibrary.begin(), ChordLibrary.end(),
                      [list](const ChordEntry& e) { return e.list == list; }));
}
static_assert(countOf(ChordList::GToPower) == GToPowerCount);
static_assert(countOf(ChordList::CToF) == CToFCount);

// chordsOf() hands out each list as one block of the table.
constexpr bool listsAreContiguousBlocksInOrder() {
    for (std::size_t i = 0; i < ChordLibrary.size(); ++i)
        if (ChordLibrary[i].list != (i < GToPowerCount ? ChordList::GToPower : ChordList::CToF))
            return false;
    return true;
}
static_assert(listsAreContiguousBlocksInOrder(), "GToPower entries first, then CToF");

static_assert(allDistinct(ChordLibrary, [](const ChordEntry& c) { return c.name; }),
              "a name stands twice in the library");

constexpr bool isCaptionSymbol(std::string_view text) {
    return text.size() == 1 &&
           (text[0] == '-' || text[0] == '0' || (text[0] >= '1' && text[0] <= HighestCaptionFret));
}

// String 1's caption is its symbol and one blank, except in one entry; the others carry none.
constexpr bool captionsFollowTheBlankRule() {
    for (const ChordEntry& e : ChordLibrary) {
        std::string_view first = e.caption(FirstString);
        if (e.name != UnblankedCaptionChord) {
            if (!first.ends_with(' '))
                return false;
            first.remove_suffix(1);
        }
        if (!isCaptionSymbol(first))
            return false;
        for (StringIndex s = FirstString + 1; s <= LastString; ++s)
            if (!isCaptionSymbol(e.caption(s)))
                return false;
    }
    return true;
}
static_assert(captionsFollowTheBlankRule(), "a tablature caption is malformed");

constexpr bool fretsAreInRange() {
    for (const ChordEntry& e : ChordLibrary)
        for (const DiagramCell& c : e.diagram)
            if (c.kind == CellKind::Fretted ? (c.fret < FirstFret || c.fret > LastFret)
                                            : c.fret != 0)
                return false;
    return true;
}
static_assert(fretsAreInRange(), "a diagram fret lies outside FirstFret..LastFret");

} // namespace

std::vector<std::string_view> chordNames(ChordList list) {
    const auto entries = chordsOf(list);
    std::vector<std::string_view> names;
    names.reserve(entries.size());
    for (const ChordEntry& e : entries)
        names.push_back(e.name);
    return names;
}

const ChordEntry* findChord(ChordList list, std::string_view text) {
    const auto entries = chordsOf(list);
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [text](const ChordEntry& e) { return e.name == text; });
    return it == entries.end() ? nullptr : &*it;
}

} // namespace plektaro
