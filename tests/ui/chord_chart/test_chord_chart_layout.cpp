// The chord chart's diagram and tablature tables, held to the fretboard's grid.

#include <plektaro/ui/chord_chart/chord_chart_layout.h>

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plektaro::screens::chord_chart {

using namespace toolkit;

namespace {

// The index of a string in the per-string tables. A string below FirstString would wrap to a huge
// unsigned index, so callers stay within FirstString to LastString.
std::size_t slot(StringIndex s) {
    return static_cast<std::size_t>(s - FirstString);
}

TEST(MarkerPosition, LinesUpWithTheOpenStringBoxAndTheFretNumber) {
    // Trying every pair shows that left depends on the string alone and top on the fret alone: one
    // box answers for all frets of its string, and one number for all strings at its fret.
    for (StringIndex s = FirstString; s <= LastString; ++s)
        for (int fret = FirstFret; fret <= LastFret; ++fret) {
            const Point p = markerPosition(s, fret);
            EXPECT_EQ(p.left, OpenStringBoxes[slot(s)].left) << "string " << s;
            EXPECT_EQ(p.top, FretNumbers[static_cast<std::size_t>(fret - FirstFret)].top)
                << "fret " << fret;
        }
}

TEST(FretboardGeometry, StringLinesEndAtTheirFinalXAfterTheShift) {
    // Strings lie 480 twips apart, and 840 + 960 = 1800 links the two rows. The final X of the
    // third string equals the declared X of the first, so a mix-up of the two sets can still give
    // a plausible number.
    const std::array<Twips, 6> finalX{840, 1320, 1800, 2280, 2760, 3240};
    const std::array<Twips, 6> declaredX{1800, 2280, 2760, 3240, 3720, 4200};
    const std::array<std::string_view, 6> names{"Line1", "Line4", "Line5",
                                                "Line6", "Line7", "Line8"};
    // The string lines must be the first six entries of DiagramLines, in this order, because they
    // are found by index. Equal x1 and x2 keep each one vertical.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const DiagramLine& l = DiagramLines[i];
        SCOPED_TRACE(std::string(l.name));
        EXPECT_EQ(l.name, names[i]);
        EXPECT_EQ(l.x1, finalX[i]);
        EXPECT_EQ(l.x2, finalX[i]);
        EXPECT_EQ(l.declaredX1, declaredX[i]);
        EXPECT_EQ(l.declaredX2, declaredX[i]);
    }
}

TEST(FretboardGeometry, MovedElementsAreDeclaredOneShiftRightOfTheirFinalPlace) {
    // The checks below are relative and would still hold if the shift and the table changed
    // together, so the shift itself is pinned here.
    EXPECT_EQ(LoadShift, 960);
    for (const DiagramLine& l : DiagramLines) {
        SCOPED_TRACE(std::string(l.name));
        EXPECT_EQ(l.declaredX1, l.x1 + LoadShift);
        EXPECT_EQ(l.declaredX2, l.x2 + LoadShift);
        // Less the shift, these lines run from 600 to 3360: 240 beyond the first string at 840 and
        // 120 beyond the last at 3240.
        if (l.y1 == l.y2) { // nut, frets and closing line
            EXPECT_EQ(l.declaredX1, 1560);
            EXPECT_EQ(l.declaredX2, 4320);
        }
    }
    for (const OpenStringBox& b : OpenStringBoxes)
        EXPECT_EQ(b.declaredLeft, b.left + LoadShift) << b.name;
}

// The load handling hides a marker by its Left alone; its Top stays as declared.
TEST(FretboardGeometry, AMarkerAtTheHiddenLeftIsOutsideTheFrameWhateverItsTop) {
    for (const FingerMarker& m : FingerMarkers) {
        EXPECT_EQ(m.width, MarkerSize) << m.name;
        // Left plus width is the marker's right edge, which has to be negative, not merely 0.
        EXPECT_LT(HiddenMarkerLeft + m.width, 0) << m.name;
    }
}

TEST(FretboardGeometry, EveryLineNameAppearsOnce) {
    // One set serves both tables, so a name used once in each also fails.
    std::set<std::string_view> names;
    for (const DiagramLine& l : DiagramLines)
        EXPECT_TRUE(names.insert(l.name).second) << l.name;
    for (const StaffLine& l : StaffLines)
        EXPECT_TRUE(names.insert(l.name).second) << l.name;
    std::set<std::string_view> expected;
    std::vector<std::string> storage;
    // The views in `expected` point into these strings. Growing the vector would move the strings
    // and could leave earlier views dangling, so the capacity must cover the loop's upper bound.
    storage.reserve(33);
    for (int n = 1; n <= 33; ++n)
        expected.insert(storage.emplace_back("Line" + std::to_string(n)));
    EXPECT_EQ(names, expected);
}

TEST(FretboardGeometry, EveryOtherControlNameAppearsOnce) {
    std::set<std::string_view> seen;
    // The expectation is not fatal, so one run reports every duplicate across the tables.
    auto add = [&](std::string_view name) { EXPECT_TRUE(seen.insert(name).second) << name; };
    for (const auto& l : FretNumbers)
        add(l.name);
    add(HintLabel.name);
    for (const auto& b : OpenStringBoxes)
        add(b.name);
    for (const auto& m : FingerMarkers)
        add(m.name);
    for (const auto& l : TablatureLetters)
        add(l.name);
    for (const auto& l : TablatureCaptions)
        add(l.name);
}

TEST(FretboardGeometry, TablatureRowsRunFromHighEDownToLowE) {
    const std::array<std::string_view, 6> captionOfString{"LOWE", "A", "D", "G", "B", "E"};
    // Both outer strings carry the letter E, so only the control names LOWE and E above tell them
    // apart.
    const std::array<std::string_view, 6> letterOfString{"E", "A", "D", "G", "B", "E"};
    for (StringIndex s = FirstString; s <= LastString; ++s) {
        SCOPED_TRACE("string " + std::to_string(s));
        EXPECT_EQ(tablatureCaptionOf(s).name, captionOfString[slot(s)]);
        EXPECT_EQ(TablatureLetters[tablatureRowOf(s)].caption, letterOfString[slot(s)]);
        EXPECT_EQ(tablatureCaptionOf(s).top, TablatureLetters[tablatureRowOf(s)].top);
    }
    // The loop compares tops only with each other. These two values fix the direction, with string
    // 1 at the bottom and string 6 at the top.
    EXPECT_EQ(tablatureCaptionOf(1).top, 1800);
    EXPECT_EQ(tablatureCaptionOf(6).top, 0);
}

// The first and last fret numbers, and the tablature panel's corners, as the screen declares
// them: labels (left, top, width, height) and staff segments (x1, y1, x2, y2).
TEST(FretboardGeometry, FretNumbersAndTheTablaturePanelsCornersLieWhereDeclared) {
    using Place = std::array<Twips, 4>;
    // Lookup by name relies on names being unique, since the first match wins and labels are
    // searched before staff segments.
    const auto placeOf = [](std::string_view name) {
        using Labels = std::span<const FretboardLabel>;
        for (Labels column :
             {Labels(FretNumbers), Labels(TablatureLetters), Labels(TablatureCaptions)})
            for (const FretboardLabel& l : column)
                if (l.name == name)
                    return Place{l.left, l.top, l.width, l.height};
        for (const StaffLine& l : StaffLines)
            if (l.name == name)
                return Place{l.x1, l.y1, l.x2, l.y2};
        // An unknown name fails here and again at the comparison, as no expected place is all
        // zeros.
        ADD_FAILURE() << "no control " << name;
        return Place{};
    };
    // Each staff line runs 120 below its row's top and breaks between x 1320 and 1800; the caption
    // starts in that gap, at 1440.
    const struct {
        std::string_view name;
        Place place;
    } corners[] = {
        {"Label9",    {120, 1560, 375, 375}   },
        {"Label21",   {120, 5520, 375, 375}   },
        {"Label4(2)", {0, 0, 255, 375}        },
        {"E",         {1440, 0, 495, 375}     },
        {"Label8(0)", {0, 1800, 255, 375}     },
        {"LOWE",      {1440, 1800, 495, 375}  },
        {"Line28",    {240, 120, 1320, 120}   },
        {"Line22",    {1800, 120, 4440, 120}  },
        {"Line23",    {240, 1920, 1320, 1920} },
        {"Line17",    {1800, 1920, 4440, 1920}},
    };
    for (const auto& c : corners)
        EXPECT_EQ(placeOf(c.name), c.place) << c.name;
    // Stored order is stacking order: the six left segments from the top, then the right ones.
    EXPECT_EQ(StaffLines.front().name, "Line28");
    // The left segments fill indices 0 to StringCount - 1, so this is the first right one.
    EXPECT_EQ(StaffLines[StringCount].name, "Line22");
    EXPECT_EQ(StaffLines.back().name, "Line17");
}

} // namespace
} // namespace plektaro::screens::chord_chart
