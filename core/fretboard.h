#pragma once

#include "core/chord_library.h"
#include "core/pitch.h"
#include "core/units.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace plektaro {

// The fretboard diagram lives in the frame Frame1, the tablature panel in the picture box
// Picture1. All positions here are Twips from the top left corner of that container; both clip
// their children.
inline constexpr Twips Frame1Width = 3855;
inline constexpr Twips Frame1Height = 5895;
inline constexpr Twips Picture1Width = 3135;
inline constexpr Twips Picture1Height = 2415;

// The screen lays the diagram's lines and open-string boxes out this far right of their final
// place; its load handling moves them left by it, once per creation of the screen.
inline constexpr Twips LoadShift = 960;

// Every line of both containers is drawn in the button-face colour, set by the load handling.
inline constexpr ColourValue LineColour = ButtonFaceColour;
inline constexpr ColourValue MarkerColour = 0x000000FFu; // solid red fill

inline constexpr Twips StringSpacing = 480; // between neighbouring strings
inline constexpr Twips FretSpacing = 360;   // between neighbouring frets
// String 1's marker and open-string box share this Left; fret 1's marker and number label share
// this Top.
inline constexpr Twips FirstMarkerLeft = 720;
inline constexpr Twips FirstFretTop = 1560;
inline constexpr Twips MarkerSize = 255;

// A marker is hidden by moving it out of Frame1, never by a visibility flag. The load handling
// sets only the Left of each marker to HiddenMarkerLeft (its Top stays); a view parks an
// unused marker at HiddenMarkerPosition.
inline constexpr Twips HiddenMarkerLeft = -2960;
inline constexpr Twips HiddenMarkerTop = -2000;
inline constexpr Point HiddenMarkerPosition{HiddenMarkerLeft, HiddenMarkerTop};

// Marks a row that is not part of a control array.
inline constexpr int NoIndex = -1;

// A line of the fretboard diagram. x1..y2 and width are final; the screen declares the line at
// declaredX1/declaredX2 (final + LoadShift) and the load handling moves X2, then X1. Y never
// changes. Width is the toolkit's line width (1 the thinnest).
struct DiagramLine {
    std::string_view name;
    Twips x1;
    Twips y1;
    Twips x2;
    Twips y2;
    int width;
    Twips declaredX1;
    Twips declaredX2;
};

// In this order: strings 1..6 (vertical; DiagramLines[s - 1] is string s), the nut, frets 1..12
// (the line below each fret) and the closing line, which lies below the frame's bottom edge and
// so is never seen.
// clang-format off
inline constexpr std::array<DiagramLine, 21> DiagramLines{{
    // name    X1    Y1    X2    Y2    width  declared X1  X2
    {"Line1",  840,  1320, 840,  6120, 2,     1800,        1800},
    {"Line4",  1320, 1320, 1320, 6120, 1,     2280,        2280},
    {"Line5",  1800, 1320, 1800, 6120, 1,     2760,        2760},
    {"Line6",  2280, 1320, 2280, 6120, 1,     3240,        3240},
    {"Line7",  2760, 1320, 2760, 6120, 1,     3720,        3720},
    {"Line8",  3240, 1320, 3240, 6120, 1,     4200,        4200},
    {"Line3",  600,  1320, 3360, 1320, 2,     1560,        4320},
    {"Line2",  600,  1440, 3360, 1440, 2,     1560,        4320},
    {"Line9",  600,  1800, 3360, 1800, 2,     1560,        4320},
    {"Line10", 600,  2160, 3360, 2160, 2,     1560,        4320},
    {"Line11", 600,  2520, 3360, 2520, 2,     1560,        4320},
    {"Line12", 600,  2880, 3360, 2880, 2,     1560,        4320},
    {"Line13", 600,  3240, 3360, 3240, 2,     1560,        4320},
    {"Line14", 600,  3600, 3360, 3600, 2,     1560,        4320},
    {"Line15", 600,  3960, 3360, 3960, 2,     1560,        4320},
    {"Line16", 600,  4320, 3360, 4320, 2,     1560,        4320},
    {"Line29", 600,  4680, 3360, 4680, 2,     1560,        4320},
    {"Line30", 600,  5040, 3360, 5040, 2,     1560,        4320},
    {"Line31", 600,  5400, 3360, 5400, 2,     1560,        4320},
    {"Line32", 600,  5760, 3360, 5760, 2,     1560,        4320},
    {"Line33", 600,  6120, 3360, 6120, 3,     1560,        4320},
}};
// clang-format on

// A line of the tablature staff; declared in its final place.
struct StaffLine {
    std::string_view name;
    Twips x1;
    Twips y1;
    Twips x2;
    Twips y2;
    int width;
};

// Each tablature row k (0 top .. 5 bottom) has a left and a right segment, with the row's
// caption in the gap. The right segments run past the panel's right edge, which cuts them.
// clang-format off
inline constexpr std::array<StaffLine, 12> StaffLines{{
    // name    X1    Y1    X2    Y2    width
    {"Line28", 240,  120,  1320, 120,  1},
    {"Line27", 240,  480,  1320, 480,  1},
    {"Line26", 240,  840,  1320, 840,  1},
    {"Line25", 240,  1200, 1320, 1200, 1},
    {"Line24", 240,  1560, 1320, 1560, 1},
    {"Line23", 240,  1920, 1320, 1920, 1},
    {"Line22", 1800, 120,  4440, 120,  1},
    {"Line21", 1800, 480,  4440, 480,  1},
    {"Line20", 1800, 840,  4440, 840,  1},
    {"Line19", 1800, 1200, 4440, 1200, 1},
    {"Line18", 1800, 1560, 4440, 1560, 1},
    {"Line17", 1800, 1920, 4440, 1920, 1},
}};
// clang-format on

// A label of the diagram or the tablature panel, declared in its final place. `index` is its
// place in a control array (several labels sharing one name), or NoIndex.
struct FretboardLabel {
    std::string_view name;
    int index;
    Twips left;
    Twips top;
    Twips width;
    Twips height;
    std::string_view caption;
};

// Fret numbers, fret 1 to 12 (Label17 is the hint, not a fret number).
// clang-format off
inline constexpr std::array<FretboardLabel, 12> FretNumbers{{
    // name     index    left top   width height caption
    {"Label9",  NoIndex, 120, 1560, 375,  375,   "1"},
    {"Label10", NoIndex, 120, 1920, 375,  375,   "2"},
    {"Label11", NoIndex, 120, 2280, 375,  375,   "3"},
    {"Label12", NoIndex, 120, 2640, 375,  375,   "4"},
    {"Label13", NoIndex, 120, 3000, 375,  375,   "5"},
    {"Label14", NoIndex, 120, 3360, 375,  375,   "6"},
    {"Label15", NoIndex, 120, 3720, 375,  375,   "7"},
    {"Label16", NoIndex, 120, 4080, 375,  375,   "8"},
    {"Label18", NoIndex, 120, 4440, 375,  375,   "9"},
    {"Label19", NoIndex, 120, 4800, 375,  375,   "10"},
    {"Label20", NoIndex, 120, 5160, 375,  375,   "11"},
    {"Label21", NoIndex, 120, 5520, 375,  375,   "12"},
}};
// clang-format on

inline constexpr FretboardLabel HintLabel{
    "Label17", NoIndex, 480, 720, 2775, 375, "Only play a string open if it is checked."};

// An open-string box, box s for string s, unchecked at start. `left` is final; the screen
// declares the box at declaredLeft (left + LoadShift). Every box carries the caption "Check1";
// the narrow box and the dark text on black leave it unseen, so only the tick square shows.
struct OpenStringBox {
    std::string_view name;
    Twips left;
    Twips top;
    Twips width;
    Twips height;
    std::string_view caption;
    Twips declaredLeft;
};
// clang-format off
inline constexpr std::array<OpenStringBox, StringCount> OpenStringBoxes{{
    // name    left  top  width height caption   declared left
    {"Check1", 720,  960, 255,  375,   "Check1", 1680},
    {"Check2", 1200, 960, 255,  375,   "Check1", 2160},
    {"Check3", 1680, 960, 255,  375,   "Check1", 2640},
    {"Check4", 2160, 960, 255,  375,   "Check1", 3120},
    {"Check5", 2640, 960, 255,  375,   "Check1", 3600},
    {"Check6", 3120, 960, 255,  375,   "Check1", 4080},
}};
// clang-format on

// A finger marker, marker s for string s: a filled circle MarkerSize square. The screen declares
// it at (declaredLeft, declaredTop); the load handling sets its Left to HiddenMarkerLeft and
// keeps its Top, so no marker shows until a view places it.
struct FingerMarker {
    std::string_view name;
    Twips declaredLeft;
    Twips declaredTop;
    Twips width;
    Twips height;
};
// clang-format off
inline constexpr std::array<FingerMarker, StringCount> FingerMarkers{{
    // name     declared left  top   width height
    {"FINGER1", 2640,          1920, 255,  255},
    {"FINGER2", 4080,          2280, 255,  255},
    {"FINGER3", 2640,          3000, 255,  255},
    {"FINGER4", 1680,          5520, 255,  255},
    {"FINGER5", 3120,          3000, 255,  255},
    {"FINGER6", 3600,          2280, 255,  255},
}};
// clang-format on

// The tablature panel's rows run from row 0 at the top (string 6, high E) to row 5 at the
// bottom (string 1, low E).
inline constexpr Twips TablatureRowHeight = 360;
constexpr std::size_t tablatureRowOf(StringIndex s) {
    return static_cast<std::size_t>(StringCount - s);
}

// The string letters, row 0 to 5; several share a name as members of a control array.
// clang-format off
inline constexpr std::array<FretboardLabel, StringCount> TablatureLetters{{
    // name    index    left top   width height caption
    {"Label4", 2,       0,   0,    255,  375,   "E"},
    {"Label6", NoIndex, 0,   360,  255,  375,   "B"},
    {"Label5", 1,       0,   720,  255,  375,   "G"},
    {"Label4", 0,       0,   1080, 255,  375,   "D"},
    {"Label7", NoIndex, 0,   1440, 255,  375,   "A"},
    {"Label8", 0,       0,   1800, 255,  375,   "E"},
}};
// clang-format on

// The tablature captions, row 0 to 5, empty at start; a view fills them.
// clang-format off
inline constexpr std::array<FretboardLabel, StringCount> TablatureCaptions{{
    // name  index    left  top   width height caption
    {"E",    NoIndex, 1440, 0,    495,  375,   ""},
    {"B",    NoIndex, 1440, 360,  495,  375,   ""},
    {"G",    NoIndex, 1440, 720,  495,  375,   ""},
    {"D",    NoIndex, 1440, 1080, 495,  375,   ""},
    {"A",    NoIndex, 1440, 1440, 495,  375,   ""},
    {"LOWE", NoIndex, 1440, 1800, 495,  375,   ""},
}};
// clang-format on

// The caption label that shows string s: LOWE for string 1 up to E for string 6.
constexpr const FretboardLabel& tablatureCaptionOf(StringIndex s) {
    return TablatureCaptions[tablatureRowOf(s)];
}

// Where marker s stands to show fret `fret`: its final (Left, Top) in Frame1. Its Left lines up
// with string s's open-string box, its Top with fret `fret`'s number label. Defined for
// s in FirstString..LastString and fret in FirstFret..LastFret; other values give a place off
// the drawn diagram.
constexpr Point markerPosition(StringIndex s, int fret) {
    return {FirstMarkerLeft + StringSpacing * (s - FirstString),
            FirstFretTop + FretSpacing * (fret - FirstFret)};
}

// What the diagram and the tablature show for one chord. Each array holds string 1 at [0] to
// string 6 at [5]: openTicks for Check1..Check6, markerPositions for FINGER1..FINGER6 (final,
// in Frame1), captions for LOWE, A, D, G, B, E.
struct ChordView {
    std::array<bool, StringCount> openTicks;
    std::array<Point, StringCount> markerPositions;
    std::array<std::string_view, StringCount> captions;

    friend constexpr bool operator==(const ChordView&, const ChordView&) = default;
};

// The view of `entry`. Every field of every string is set, so applying a view leaves nothing
// of the one before. A string is ticked only when Open and carries a marker only when Fretted;
// the captions are the entry's tablature as stored, blanks included, never derived from the
// diagram.
constexpr ChordView viewOf(const ChordEntry& entry) {
    ChordView view{};
    for (StringIndex s = FirstString; s <= LastString; ++s) {
        const auto i = static_cast<std::size_t>(s - FirstString);
        const DiagramCell cell = entry.cell(s);
        view.openTicks[i] = cell.kind == CellKind::Open;
        view.markerPositions[i] =
            cell.kind == CellKind::Fretted ? markerPosition(s, cell.fret) : HiddenMarkerPosition;
        view.captions[i] = entry.caption(s);
    }
    return view;
}

// The fret marker s shows standing at `at` (final, in Frame1): the fret whose place
// markerPosition gives, or none anywhere else (hidden, or off the grid).
constexpr std::optional<int> fretShownAt(StringIndex s, Point at) {
    const Point first = markerPosition(s, FirstFret);
    const int offset = at.top - first.top;
    if (at.left != first.left || offset < 0 || offset % FretSpacing != 0)
        return std::nullopt;
    const int fret = FirstFret + offset / FretSpacing;
    if (fret > LastFret)
        return std::nullopt;
    return fret;
}

// What the diagram sounds when strummed, as the diagram stands: each array holds string 1 at
// [0] to string 6 at [5], the markers' places final in Frame1. A string sounds at its marker's
// fret when the marker stands on one, else open when its box is ticked, else not at all; in
// standard tuning, strings low to high.
std::vector<MidiNote> diagramNotes(const std::array<bool, StringCount>& openTicks,
                                   const std::array<Point, StringCount>& markerPositions);

} // namespace plektaro
