/*
 * Follows a chord from the library to the diagram and on to sound. Marker places are pinned first,
 * then the views built from entries, then the reading of a place back into a fret, and last the
 * MIDI notes of ticks and markers together. Views are checked by hand-written chords and by a
 * sweep over the library, which leans on fretShownAt undoing markerPosition.
 */
#include <plektaro/core/fretboard.h>

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace plektaro {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in Point's own
// namespace; inside the unnamed one below it would not be found.
static void PrintTo(const Point& p, std::ostream* os) {
    *os << '(' << p.left << ", " << p.top << ')';
}

namespace {

// Throws on an unknown name, so a misspelled chord fails its test with that name instead of
// dereferencing null.
const ChordEntry& chord(ChordList list, std::string_view name) {
    const ChordEntry* e = findChord(list, name);
    if (!e)
        throw std::runtime_error("no chord " + std::string(name));
    return *e;
}

// Strings count from 1 at low E, array slots from 0: slot(1) is 0 and slot(6), the high E, is 5.
std::size_t slot(StringIndex s) {
    return static_cast<std::size_t>(s - FirstString);
}

// ---- Marker placement --------------------------------------------------------------------------

TEST(MarkerPosition, CornersAndAMiddleFret) {
    struct Case {
        StringIndex string;
        int fret;
        Point expected;
    };
    // The corners fix the spacing: (3120 - 720) / 5 = 480 twips between strings and (5520 - 1560)
    // / 11 = 360 between frets. String 3 at fret 8 is then 720 + 2 * 480 = 1680 and 1560 + 7 * 360
    // = 4080.
    for (const Case& c : {
             Case{1, 1,  {720, 1560} },
             Case{6, 1,  {3120, 1560}},
             Case{1, 12, {720, 5520} },
             Case{6, 12, {3120, 5520}},
             Case{3, 8,  {1680, 4080}}
    }) {
        SCOPED_TRACE("string " + std::to_string(c.string) + " fret " + std::to_string(c.fret));
        EXPECT_EQ(markerPosition(c.string, c.fret), c.expected);
    }
}

TEST(MarkerPosition, HiddenPlaceIsWhollyOutsideTheFrame) {
    EXPECT_EQ(HiddenMarkerPosition, (Point{-2960, -2000}));
    // Adding the marker's size gives its right edge, and below its bottom edge; both must stay
    // negative for no part to show.
    EXPECT_LT(HiddenMarkerPosition.left + MarkerSize, 0);
    EXPECT_LT(HiddenMarkerPosition.top + MarkerSize, 0);
}

// ---- Views -------------------------------------------------------------------------------------

constexpr Point Hidden = HiddenMarkerPosition;
constexpr Point at(Twips left, Twips top) {
    return {left, top};
}

TEST(ViewOf, CMajorSetsEveryTickMarkerAndCaption) { // x 3 2 o 1 o
    ChordView expected{};
    expected.openTicks = {false, false, false, true, false, true};
    // The A string's third fret is 720 + 480 = 1200 across and 1560 + 2 * 360 = 2280 down. Open
    // strings have hidden markers just as muted ones do; the tick tells them apart.
    expected.markerPositions = {Hidden, at(1200, 2280), at(1680, 1920),
                                Hidden, at(2640, 1560), Hidden};
    expected.captions = {"- ", "3", "2", "0", "1", "0"};
    EXPECT_EQ(viewOf(chord(ChordList::CToF, "C Major")), expected);
}

TEST(ViewOf, EMajorTicksTheOpenStringsAndKeepsTheLowEBlank) {
    const ChordView v = viewOf(chord(ChordList::CToF, "E Major")); // o 2 2 1 o o
    EXPECT_EQ(v.openTicks, (std::array<bool, 6>{true, false, false, false, true, true}));
    const std::array<Point, 6> markers{Hidden,         at(1200, 1920), at(1680, 1920),
                                       at(2160, 1560), Hidden,         Hidden};
    EXPECT_EQ(v.markerPositions, markers);
    // The trailing blank is part of the stored caption and must survive; trimming it would change
    // the text shown.
    EXPECT_EQ(v.captions[slot(1)], "0 ");
}

// Diagram and tablature are separate data in an entry. A7sus4 mutes the B string but captions it
// 3, and Emaj7 has its D marker on fret 1 with caption 2, so neither may be derived from the
// other.
TEST(ViewOf, ShowsEachColumnAsStoredWhereTheyDiffer) {
    const ChordView a7sus4 = viewOf(chord(ChordList::GToPower, "A7sus4"));
    EXPECT_FALSE(a7sus4.openTicks[slot(5)]);
    EXPECT_EQ(a7sus4.markerPositions[slot(5)], Hidden);
    EXPECT_EQ(a7sus4.captions[slot(5)], "3");

    const ChordView emaj7 = viewOf(chord(ChordList::CToF, "Emaj7"));
    EXPECT_EQ(emaj7.markerPositions[slot(3)], at(1680, 1560));
    EXPECT_EQ(emaj7.captions[slot(3)], "2");
}

// Together with E Major's "0 " this shows that the blank belongs to the entry: adding or trimming
// it for all chords would break one of the two.
TEST(ViewOf, Eadd9LowECaptionHasNoBlank) {
    EXPECT_EQ(viewOf(chord(ChordList::CToF, "Eadd9")).captions[slot(1)], "0");
}

TEST(ViewOf, AdimReachesFretsSevenAndEight) {
    const ChordView v = viewOf(chord(ChordList::GToPower, "Adim")); // x x 7 8 7 8
    // Frets are placed from the nut without shifting the window up the neck: fret 7 is 1560 + 6 *
    // 360 = 3720, fret 8 is 4080.
    const std::array<Point, 6> markers{Hidden,         Hidden,         at(1680, 3720),
                                       at(2160, 4080), at(2640, 3720), at(3120, 4080)};
    EXPECT_EQ(v.markerPositions, markers);
}

// Whatever the chord, a shown marker stands on its own string at the chord's fret, ticks and
// markers never share a string, and the captions are the entry's own.
TEST(ViewOf, EveryChordGivesAConsistentView) {
    for (const ChordEntry& e : ChordLibrary) {
        SCOPED_TRACE(std::string(e.name));
        const ChordView v = viewOf(e);
        for (StringIndex s = FirstString; s <= LastString; ++s) {
            SCOPED_TRACE("string " + std::to_string(s));
            const Point p = v.markerPositions[slot(s)];
            const bool shown = p != Hidden;
            EXPECT_EQ(shown, e.cell(s).kind == CellKind::Fretted);
            EXPECT_EQ(v.openTicks[slot(s)], e.cell(s).kind == CellKind::Open);
            EXPECT_FALSE(shown && v.openTicks[slot(s)]);
            // A hidden marker has no fret to read back, so the comparison is made for shown ones
            // only.
            if (shown) {
                EXPECT_EQ(fretShownAt(s, p), e.cell(s).fret);
            }
            EXPECT_EQ(v.captions[slot(s)], e.caption(s));
        }
    }
}

// ---- What the diagram sounds -------------------------------------------------------------------

TEST(FretShownAt, ReadsBackEveryPlaceAMarkerCanStand) {
    // Round trip over the whole grid: fretShownAt must be the exact inverse of markerPosition.
    for (StringIndex s = FirstString; s <= LastString; ++s)
        for (int fret = FirstFret; fret <= LastFret; ++fret)
            EXPECT_EQ(fretShownAt(s, markerPosition(s, fret)), fret)
                << "string " << s << " fret " << fret;
}

TEST(FretShownAt, ShowsNoFretAnywhereOffTheGrid) {
    // Fret 3 of the A string, at (1200, 2280). The rows move away from it, and each is asked for
    // string 2, so a place valid for another string must also give no fret.
    const Point third = markerPosition(2, 3);
    struct Case {
        std::string_view where;
        Point place;
    };
    // clang-format off
    const Case cases[] = {
        {"hidden",                          Hidden                                     },
        {"hidden left, top kept",           at(HiddenMarkerLeft, third.top)            },
        {"one twip right",                  at(third.left + 1, third.top)              },
        {"one twip down",                   at(third.left, third.top + 1)              },
        {"one twip up",                     at(third.left, third.top - 1)              },
        {"between two frets",               at(third.left, third.top + FretSpacing / 2)},
        {"on the next string's column",     markerPosition(3, 3)                       },
        {"on the previous string's column", markerPosition(1, 3)                       },
        {"at the nut",                      markerPosition(2, 0)                       },
        {"above the nut",                   markerPosition(2, -1)                      },
        {"below the twelfth fret",          markerPosition(2, LastFret + 1)            },
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(fretShownAt(2, c.place), std::nullopt) << c.where;
}

// A bare diagram, so that a test sets only the markers it is about.
std::array<Point, 6> allHidden() {
    return {Hidden, Hidden, Hidden, Hidden, Hidden, Hidden};
}

TEST(DiagramNotes, EMajorSoundsItsSixStringsLowToHigh) {
    const ChordView v = viewOf(chord(ChordList::CToF, "E Major")); // o 2 2 1 o o
    // Each note is the open string plus its fret: 40, 45 + 2, 50 + 2, 55 + 1, 59, 64.
    EXPECT_EQ(diagramNotes(v.openTicks, v.markerPositions),
              (std::vector<MidiNote>{40, 47, 52, 56, 59, 64}));
}

TEST(DiagramNotes, AStringWithNeitherTickNorMarkerIsSilent) {
    // Silent strings add no entry at all, not a placeholder, so the result may be shorter than six
    // or empty.
    EXPECT_TRUE(diagramNotes({}, allHidden()).empty());
    std::array<bool, 6> ticks{};
    ticks[slot(4)] = true;
    EXPECT_EQ(diagramNotes(ticks, allHidden()), (std::vector<MidiNote>{55})); // the open G alone
}

TEST(DiagramNotes, AMarkerOnAFretWinsOverATickOnItsString) {
    std::array<bool, 6> ticks{};
    ticks.fill(true);
    std::array<Point, 6> markers = allHidden();
    markers[slot(2)] = markerPosition(2, 3);        // C on the A string
    markers[slot(6)] = markerPosition(6, LastFret); // E5 on the high E string
    // Six notes for six strings: a marker replaces its string's open note rather than adding to
    // it. A gives 45 + 3 = 48 instead of 45, high E gives 64 + 12 = 76 instead of 64.
    EXPECT_EQ(diagramNotes(ticks, markers), (std::vector<MidiNote>{40, 48, 50, 55, 59, 76}));
}

// A marker dragged off the grid shows no fret: its string sounds open if ticked, else not at all.
TEST(DiagramNotes, AMarkerMovedOffTheGridLeavesItsStringToTheTick) {
    std::array<bool, 6> ticks{};
    ticks[slot(5)] = true;
    std::array<Point, 6> markers = allHidden();
    // String 3 has no tick and falls silent 100 twips off its column; string 5, equally far below
    // fret 1, is ticked and sounds open.
    markers[slot(3)] = at(markerPosition(3, 2).left + 100, markerPosition(3, 2).top);
    markers[slot(5)] = at(markerPosition(5, 1).left, markerPosition(5, 1).top + 100);
    EXPECT_EQ(diagramNotes(ticks, markers), (std::vector<MidiNote>{59})); // the open B alone
}

} // namespace
} // namespace plektaro
