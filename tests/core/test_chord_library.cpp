/*
 * Checks the chord table and its lookup: the order and names of the two picker lists, the diagram
 * cell of each string against its caption, and findChord. Some tests walk the whole of
 * ChordLibrary, others pin single chords as examples. symbolOf joins the two columns by turning a
 * diagram cell into the symbol a caption would use. Strings are counted from 1, the low E, to 6.
 * The tests only read constant data, so they can run in any order.
 */
#include <plektaro/core/chord_library.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace plektaro {
namespace {

constexpr std::array<ChordList, 2> BothLists{ChordList::GToPower, ChordList::CToF};

std::string describe(ChordList list) {
    return list == ChordList::GToPower ? "GToPower" : "CToF";
}

// The caption symbol that shows `cell`, as a chord book writes it.
std::string symbolOf(DiagramCell cell) {
    // A cell of some other kind falls through to "?", which is not a caption symbol and so shows
    // up as a difference.
    switch (cell.kind) {
    case CellKind::NotPlayed:
        return "-";
    case CellKind::Open:
        return "0";
    case CellKind::Fretted:
        return std::to_string(cell.fret);
    }
    return "?";
}

// ---- The table ---------------------------------------------------------------------------------

TEST(ChordLibrary, EachPickerListsItsChordsInOrderFromFirstToLast) {
    struct Case {
        ChordList list;
        std::size_t count;
        std::string_view first;
        std::string_view last;
    };
    for (const Case& c : {
             Case{ChordList::GToPower, 47, "G Major", "Gno3rd"},
             Case{ChordList::CToF,     50, "C Major", "F#dim" }
    }) {
        SCOPED_TRACE(describe(c.list));
        const std::vector<std::string_view> names = chordNames(c.list);
        // The size has to hold before front() and back() are called, because both need a non-empty
        // list.
        ASSERT_EQ(names.size(), c.count);
        EXPECT_EQ(names.front(), c.first);
        EXPECT_EQ(names.back(), c.last);
        const auto entries = chordsOf(c.list);
        // Guards the loop below, which walks both sequences with one index.
        ASSERT_EQ(entries.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(names[i], entries[i].name) << "position " << i + 1;
            EXPECT_EQ(entries[i].list, c.list) << names[i];
        }
    }
}

TEST(ChordLibrary, ListsAreTheLibraryInOrderWithGToPowerFirst) {
    std::vector<std::string_view> both = chordNames(ChordList::GToPower);
    const std::vector<std::string_view> cToF = chordNames(ChordList::CToF);
    both.insert(both.end(), cToF.begin(), cToF.end());
    // 47 + 50 = 97 rows. Fatal, since the loop uses positions in both to index ChordLibrary.
    ASSERT_EQ(both.size(), ChordLibrary.size());
    for (std::size_t i = 0; i < both.size(); ++i)
        EXPECT_EQ(both[i], ChordLibrary[i].name) << "library row " << i;
}

TEST(ChordLibrary, NoNameStandsTwiceInEitherListOrInBoth) {
    // One set serves both lists, so a name shared between them fails too: insert() reports false
    // in second for a name already seen.
    std::set<std::string_view> seen;
    for (const ChordEntry& e : ChordLibrary)
        EXPECT_TRUE(seen.insert(e.name).second) << e.name;
}

TEST(ChordLibrary, EveryCaptionIsOneSymbolAndOnlyStringOneCarriesABlank) {
    const std::set<std::string_view> symbols{"-", "0", "1", "2", "3", "4", "5", "6", "7", "8"};
    std::vector<std::string_view> withoutBlank;
    for (const ChordEntry& e : ChordLibrary) {
        SCOPED_TRACE(std::string(e.name));
        // Loses one blank at most, and on string 1 alone; a second blank, or one on another
        // string, stays and fails the symbol lookup.
        std::string_view first = e.caption(FirstString);
        if (first.ends_with(' '))
            first.remove_suffix(1);
        else
            withoutBlank.push_back(e.name);
        EXPECT_TRUE(symbols.contains(first)) << "string 1: \"" << e.caption(FirstString) << '"';
        for (StringIndex s = FirstString + 1; s <= LastString; ++s)
            EXPECT_TRUE(symbols.contains(e.caption(s)))
                << "string " << s << ": \"" << e.caption(s) << '"';
    }
    // Comparing the whole list fails both when Eadd9 gains a blank and when another chord loses
    // its own.
    EXPECT_EQ(withoutBlank, std::vector<std::string_view>{"Eadd9"});
}

TEST(ChordLibrary, OpenLowECaptionKeepsItsBlankExceptInEadd9) {
    const ChordEntry* eMajor = findChord(ChordList::CToF, "E Major");
    const ChordEntry* eAdd9 = findChord(ChordList::CToF, "Eadd9");
    // A miss gives null, and the lines below dereference both pointers.
    ASSERT_TRUE(eMajor && eAdd9);
    EXPECT_EQ(eMajor->caption(1), "0 ");
    EXPECT_EQ(eAdd9->caption(1), "0");
}

TEST(ChordLibrary, DiagramAndTablatureDifferOnlyInEmaj7AndA7sus4) {
    // operator[] adds a chord at its first mismatch, so chords whose columns agree do not appear.
    std::map<std::string_view, std::vector<StringIndex>> differing;
    for (const ChordEntry& e : ChordLibrary) {
        for (StringIndex s = FirstString; s <= LastString; ++s) {
            std::string_view caption = e.caption(s);
            if (caption.ends_with(' '))
                caption.remove_suffix(1);
            // For Emaj7 string 3 the cell gives "1" and the caption "2", so 3 is noted; for C
            // Major string 1 both give "-" once the blank is off.
            if (caption != symbolOf(e.cell(s)))
                differing[e.name].push_back(s);
        }
    }
    const std::map<std::string_view, std::vector<StringIndex>> expected{
        {"A7sus4", {5}},
        {"Emaj7",  {3}}
    };
    EXPECT_EQ(differing, expected);

    // Each column is kept as stored.
    const ChordEntry* emaj7 = findChord(ChordList::CToF, "Emaj7");
    const ChordEntry* a7sus4 = findChord(ChordList::GToPower, "A7sus4");
    ASSERT_TRUE(emaj7 && a7sus4);
    EXPECT_EQ(emaj7->cell(3), DiagramCell::fretted(1));
    EXPECT_EQ(emaj7->caption(3), "2");
    EXPECT_EQ(a7sus4->cell(5), DiagramCell::notPlayed());
    EXPECT_EQ(a7sus4->caption(5), "3");
}

TEST(ChordLibrary, EntryAccessorsCountStringsFromOneAtLowE) {
    const ChordEntry* cMajor = findChord(ChordList::CToF, "C Major"); // x 3 2 o 1 o
    ASSERT_TRUE(cMajor);
    EXPECT_EQ(cMajor->cell(1), DiagramCell::notPlayed());
    EXPECT_EQ(cMajor->cell(2), DiagramCell::fretted(3));
    EXPECT_EQ(cMajor->cell(6), DiagramCell::open());
    EXPECT_EQ(cMajor->caption(1), "- ");
    EXPECT_EQ(cMajor->caption(6), "0");
}

// ---- Lookup ------------------------------------------------------------------------------------

TEST(FindChord, FindsEveryEntryInItsOwnListOnly) {
    for (const ChordEntry& e : ChordLibrary) {
        SCOPED_TRACE(std::string(e.name));
        const ChordList other =
            e.list == ChordList::GToPower ? ChordList::CToF : ChordList::GToPower;
        // Compares addresses, so the result must be the table's own entry and not a copy; e is a
        // reference for the same reason.
        EXPECT_EQ(findChord(e.list, e.name), &e);
        EXPECT_EQ(findChord(other, e.name), nullptr);
    }
}

TEST(FindChord, GMajorIsTheFirstGToPowerEntry) {
    EXPECT_EQ(findChord(ChordList::GToPower, "G Major"), &ChordLibrary.front());
    EXPECT_EQ(findChord(ChordList::CToF, "G Major"), nullptr);
    EXPECT_EQ(findChord(ChordList::GToPower, "C Major"), nullptr);
}

TEST(FindChord, MatchesOnlyTheExactWholeText) {
    // Each text is tried on both lists, so a miss cannot be put down to asking the wrong one. The
    // lookup may not trim blanks, fold case or accept a prefix, and empty text gives null like the
    // rest.
    const std::vector<std::string_view> misses{
        "g major",                 // other case
        "G MAJOR",                 // other case
        "c major",                 // other case, a CToF name
        "f# Major",                // other case
        "G Major ",                // trailing blank
        " G Major",                // leading blank
        "F# Minor ",               // trailing blank
        "GMajor",                  // inner blank missing
        "F#Major",                 // inner blank missing
        "G  Major",                // inner blank doubled
        "G Maj",                   // prefix of a name
        "Cmaj",                    // prefix of a name
        "G Major7",                // a name with more after it
        "",                        // empty
        "Select Chord G - Power ", // the GToPower picker's prompt
        "Select Chord C-F",        // the CToF picker's prompt
    };
    for (ChordList list : BothLists)
        for (std::string_view text : misses)
            EXPECT_EQ(findChord(list, text), nullptr) << describe(list) << " \"" << text << '"';
}

} // namespace
} // namespace plektaro
