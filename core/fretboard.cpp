#include "fretboard.h"

#include "core/tunings.h"

#include <string_view>

// The tables above are written as plain numbers so that each row reads like the drawing; these
// checks hold them to the diagram's grid.
namespace plektaro {

namespace {

constexpr Twips FirstStringX = 840;   // string 1's line; the others follow StringSpacing apart
constexpr Twips NutTopY = 1320;       // also where the string lines start
constexpr Twips NutBottomY = 1440;    // fret n's line lies FretSpacing * n below it
constexpr Twips DiagramLeftX = 600;   // where the horizontal lines start
constexpr Twips DiagramRightX = 3360; // and end
constexpr Twips DiagramBottomY = 6120;
constexpr Twips StaffFirstY = 120; // row k's staff line lies TablatureRowHeight * k below it

constexpr std::size_t NutLines = StringCount;   // rows of the nut in DiagramLines
constexpr std::size_t FretLines = NutLines + 2; // row of fret 1's line
constexpr std::size_t ClosingLine = FretLines + LastFret;
static_assert(ClosingLine + 1 == DiagramLines.size());

constexpr bool isHorizontal(const DiagramLine& l, Twips y) {
    return l.x1 == DiagramLeftX && l.x2 == DiagramRightX && l.y1 == y && l.y2 == y;
}

constexpr bool diagramLinesFollowTheGrid() {
    for (StringIndex s = FirstString; s <= LastString; ++s) {
        const DiagramLine& l = DiagramLines[static_cast<std::size_t>(s - FirstString)];
        const Twips x = FirstStringX + StringSpacing * (s - FirstString);
        if (l.x1 != x || l.x2 != x || l.y1 != NutTopY || l.y2 != DiagramBottomY)
            return false;
    }
    if (!isHorizontal(DiagramLines[NutLines], NutTopY) ||
        !isHorizontal(DiagramLines[NutLines + 1], NutBottomY))
        return false;
    for (int fret = FirstFret; fret <= LastFret; ++fret)
        if (!isHorizontal(DiagramLines[FretLines + static_cast<std::size_t>(fret - FirstFret)],
                          NutBottomY + FretSpacing * fret))
            return false;
    return isHorizontal(DiagramLines[ClosingLine], DiagramBottomY);
}
static_assert(diagramLinesFollowTheGrid(), "a diagram line is off the grid");

constexpr bool diagramLinesAreDeclaredShifted() {
    for (const DiagramLine& l : DiagramLines)
        if (l.declaredX1 != l.x1 + LoadShift || l.declaredX2 != l.x2 + LoadShift)
            return false;
    for (const OpenStringBox& b : OpenStringBoxes)
        if (b.declaredLeft != b.left + LoadShift)
            return false;
    return true;
}
static_assert(diagramLinesAreDeclaredShifted(), "a moved element is not declared LoadShift right");

constexpr bool boxesAndLabelsLineUpWithMarkers() {
    for (StringIndex s = FirstString; s <= LastString; ++s)
        if (OpenStringBoxes[static_cast<std::size_t>(s - FirstString)].left !=
            markerPosition(s, FirstFret).left)
            return false;
    for (int fret = FirstFret; fret <= LastFret; ++fret)
        if (FretNumbers[static_cast<std::size_t>(fret - FirstFret)].top !=
            markerPosition(FirstString, fret).top)
            return false;
    return true;
}
static_assert(boxesAndLabelsLineUpWithMarkers());

constexpr bool tablatureRowsAreEvenlySpaced() {
    for (std::size_t k = 0; k < StringCount; ++k) {
        const Twips top = TablatureRowHeight * static_cast<Twips>(k);
        if (TablatureLetters[k].top != top || TablatureCaptions[k].top != top)
            return false;
        const Twips y = StaffFirstY + top;
        const StaffLine& left = StaffLines[k];
        const StaffLine& right = StaffLines[k + StringCount];
        if (left.y1 != y || left.y2 != y || right.y1 != y || right.y2 != y)
            return false;
    }
    return true;
}
static_assert(tablatureRowsAreEvenlySpaced());

// A fretted marker lies wholly inside Frame1; a hidden one wholly outside.
static_assert(markerPosition(FirstString, FirstFret).left >= 0);
static_assert(markerPosition(LastString, LastFret).left + MarkerSize <= Frame1Width);
static_assert(markerPosition(LastString, LastFret).top + MarkerSize <= Frame1Height);
static_assert(HiddenMarkerLeft + MarkerSize < 0 && HiddenMarkerTop + MarkerSize < 0);

static_assert(tablatureCaptionOf(FirstString).name == "LOWE");
static_assert(tablatureCaptionOf(LastString).name == "E");

} // namespace

static_assert(!fretShownAt(FirstString, HiddenMarkerPosition));
static_assert(fretShownAt(LastString, markerPosition(LastString, LastFret)) == LastFret);

std::vector<MidiNote> diagramNotes(const std::array<bool, StringCount>& openTicks,
                                   const std::array<Point, StringCount>& markerPositions) {
    std::vector<MidiNote> notes;
    for (StringIndex s = FirstString; s <= LastString; ++s) {
        const auto i = static_cast<std::size_t>(s - FirstString);
        const MidiNote open = openStringNote(TuningId::Standard, s);
        if (const std::optional<int> fret = fretShownAt(s, markerPositions[i]))
            notes.push_back(open + *fret);
        else if (openTicks[i])
            notes.push_back(open);
    }
    return notes;
}

} // namespace plektaro
