#pragma once

// The chord chart's window as built: every control row and menu row, the fretboard diagram's and
// the tablature's tables, and the proofs that hold them to the diagram's grid. The grid itself
// and what a chord shows on it are rules of core/fretboard.h.

#include <plektaro/core/chord_library.h>
#include <plektaro/core/fretboard.h>
#include <plektaro/core/screens.h>
#include <plektaro/ui/toolkit/appearance.h>
#include <plektaro/ui/toolkit/form.h>
#include <plektaro/ui/toolkit/layout.h>

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace plektaro::screens::chord_chart {

// The fretboard diagram lives in the frame Frame1, the tablature panel in the picture box
// Picture1. All positions here are Twips from the top left corner of that container; both clip
// their children.
inline constexpr Twips Frame1Width = DiagramWidth;
inline constexpr Twips Frame1Height = 5895;
inline constexpr Twips Picture1Width = 3135;
inline constexpr Twips Picture1Height = 2415;

// The screen lays the diagram's lines and open-string boxes out this far right of their final
// place; its load handling moves them left by it, once per creation of the screen.
inline constexpr Twips LoadShift = 960;

// Every line of both containers is drawn in the button-face colour, set by the load handling.
inline constexpr toolkit::ColourValue LineColour = toolkit::ButtonFaceColour;
inline constexpr toolkit::ColourValue MarkerColour = toolkit::Red;

// A line where it finally lies. Width is the toolkit's line width (1 the thinnest).
struct PlacedLine {
    std::string_view name;
    Twips x1;
    Twips y1;
    Twips x2;
    Twips y2;
    int width;
};

// A line of the fretboard diagram: the screen declares it at declaredX1/declaredX2 (final +
// LoadShift) and the load handling moves X2, then X1. Y never changes.
struct DiagramLine : PlacedLine {
    Twips declaredX1;
    Twips declaredX2;
};

// In this order: strings 1..6 (vertical; DiagramLines[s - 1] is string s), the nut, frets 1..12
// (the line below each fret) and the closing line, which lies below the frame's bottom edge and
// so is never seen.
// clang-format off
inline constexpr std::array<DiagramLine, 21> DiagramLines{{
    //  name    X1    Y1    X2    Y2    width   declared X1  X2
    {{"Line1",  840,  1320, 840,  6120, 2},     1800,        1800},
    {{"Line4",  1320, 1320, 1320, 6120, 1},     2280,        2280},
    {{"Line5",  1800, 1320, 1800, 6120, 1},     2760,        2760},
    {{"Line6",  2280, 1320, 2280, 6120, 1},     3240,        3240},
    {{"Line7",  2760, 1320, 2760, 6120, 1},     3720,        3720},
    {{"Line8",  3240, 1320, 3240, 6120, 1},     4200,        4200},
    {{"Line3",  600,  1320, 3360, 1320, 2},     1560,        4320},
    {{"Line2",  600,  1440, 3360, 1440, 2},     1560,        4320},
    {{"Line9",  600,  1800, 3360, 1800, 2},     1560,        4320},
    {{"Line10", 600,  2160, 3360, 2160, 2},     1560,        4320},
    {{"Line11", 600,  2520, 3360, 2520, 2},     1560,        4320},
    {{"Line12", 600,  2880, 3360, 2880, 2},     1560,        4320},
    {{"Line13", 600,  3240, 3360, 3240, 2},     1560,        4320},
    {{"Line14", 600,  3600, 3360, 3600, 2},     1560,        4320},
    {{"Line15", 600,  3960, 3360, 3960, 2},     1560,        4320},
    {{"Line16", 600,  4320, 3360, 4320, 2},     1560,        4320},
    {{"Line29", 600,  4680, 3360, 4680, 2},     1560,        4320},
    {{"Line30", 600,  5040, 3360, 5040, 2},     1560,        4320},
    {{"Line31", 600,  5400, 3360, 5400, 2},     1560,        4320},
    {{"Line32", 600,  5760, 3360, 5760, 2},     1560,        4320},
    {{"Line33", 600,  6120, 3360, 6120, 3},     1560,        4320},
}};
// clang-format on

// A label of the diagram or the tablature panel, declared in its final place. A member of a
// control array (several labels sharing one name) is named with its index: "Label4(2)".
struct FretboardLabel {
    std::string_view name;
    Twips left;
    Twips top;
    Twips width;
    Twips height;
    std::string_view caption;
};

// Fret numbers, fret 1 to 12 (Label17 is the hint, not a fret number), at the diagram's left
// edge, fret 1's from FirstFretNumberTop and each next one FretSpacing lower.
// clang-format off
inline constexpr std::array<std::string_view, LastFret> FretNumberNames{
    "Label9",  "Label10", "Label11", "Label12", "Label13", "Label14",
    "Label15", "Label16", "Label18", "Label19", "Label20", "Label21"};
inline constexpr std::array<std::string_view, LastFret> FretNumberTexts{
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
// clang-format on
inline constexpr Twips FirstFretNumberTop = 1560;
inline constexpr std::array<FretboardLabel, LastFret> FretNumbers = [] {
    std::array<FretboardLabel, LastFret> labels{};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const Twips top = FirstFretNumberTop + FretSpacing * static_cast<Twips>(i);
        labels[i] = {FretNumberNames[i], 120, top, 375, 375, FretNumberTexts[i]};
    }
    return labels;
}();

inline constexpr FretboardLabel HintLabel{
    "Label17", 480, 720, 2775, 375, "Only play a string open if it is checked."};

// An open-string box, box s for string s, unchecked at start: placed and captioned like a label.
// `left` is final; the screen declares the box at declaredLeft (left + LoadShift). Every box
// carries the caption "Check1"; the narrow box and the dark text on black leave it unseen, so
// only the tick square shows.
struct OpenStringBox : FretboardLabel {
    Twips declaredLeft;
};
// clang-format off
inline constexpr std::array<OpenStringBox, StringCount> OpenStringBoxes{{
    //  name    left  top  width height caption    declared left
    {{"Check1", 720,  960, 255,  375,   "Check1"}, 1680},
    {{"Check2", 1200, 960, 255,  375,   "Check1"}, 2160},
    {{"Check3", 1680, 960, 255,  375,   "Check1"}, 2640},
    {{"Check4", 2160, 960, 255,  375,   "Check1"}, 3120},
    {{"Check5", 2640, 960, 255,  375,   "Check1"}, 3600},
    {{"Check6", 3120, 960, 255,  375,   "Check1"}, 4080},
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

// Each row holds its string's letter at the left, then its staff line in two segments with the
// caption a view fills with the fret (empty at start) in the gap. Several letters share a name
// as members of a control array.
struct TablatureRow {
    std::string_view letter; // the letter label
    std::string_view letterText;
    std::string_view caption;   // the caption label
    std::string_view staffLeft; // the staff line's segments
    std::string_view staffRight;
};
// clang-format off
inline constexpr std::array<TablatureRow, StringCount> TablatureRows{{
    // letter     text caption staff left, right
    {"Label4(2)", "E", "E",    "Line28",   "Line22"},
    {"Label6",    "B", "B",    "Line27",   "Line21"},
    {"Label5(1)", "G", "G",    "Line26",   "Line20"},
    {"Label4(0)", "D", "D",    "Line25",   "Line19"},
    {"Label7",    "A", "A",    "Line24",   "Line18"},
    {"Label8(0)", "E", "LOWE", "Line23",   "Line17"},
}};
// clang-format on

inline constexpr Twips TablatureLabelHeight = 375;

// One column of the panel's labels, row 0 to 5, row k TablatureRowHeight * k from the top.
template <class NameAndCaption>
constexpr std::array<FretboardLabel, StringCount> tablatureColumn(Twips left, Twips width,
                                                                  NameAndCaption of) {
    std::array<FretboardLabel, StringCount> column{};
    for (std::size_t k = 0; k < column.size(); ++k) {
        const auto [name, caption] = of(TablatureRows[k]);
        const Twips top = TablatureRowHeight * static_cast<Twips>(k);
        column[k] = {name, left, top, width, TablatureLabelHeight, caption};
    }
    return column;
}

inline constexpr std::array<FretboardLabel, StringCount> TablatureLetters =
    tablatureColumn(0, 255, [](const TablatureRow& r) {
        return std::pair{r.letter, r.letterText};
    });
inline constexpr std::array<FretboardLabel, StringCount> TablatureCaptions =
    tablatureColumn(1440, 495, [](const TablatureRow& r) {
        return std::pair{r.caption, std::string_view{}};
    });

// A line of the tablature staff; declared in its final place. Row k's segments lie
// StaffFirstY + TablatureRowHeight * k from the top; the right ones run past the panel's
// right edge, which cuts them. Stored order: the six left segments, row 0 first, then the
// six right ones.
using StaffLine = PlacedLine;
inline constexpr Twips StaffFirstY = 120;
inline constexpr std::array<StaffLine, 2 * StringCount> StaffLines = [] {
    std::array<StaffLine, 2 * StringCount> lines{};
    for (std::size_t k = 0; k < StringCount; ++k) {
        const Twips y = StaffFirstY + TablatureRowHeight * static_cast<Twips>(k);
        lines[k] = {TablatureRows[k].staffLeft, 240, y, 1320, y, 1};
        lines[k + StringCount] = {TablatureRows[k].staffRight, 1800, y, 4440, y, 1};
    }
    return lines;
}();

// The caption label that shows string s: LOWE for string 1 up to E for string 6.
constexpr const FretboardLabel& tablatureCaptionOf(StringIndex s) {
    return TablatureCaptions[tablatureRowOf(s)];
}

// A chord picker: the combo box, the text of the label beside it and the prompt the box shows
// before the first pick. The blanks belong to the texts: ten leading ones push the C-F caption
// right within its label, and the G prompt ends in one.
struct ChordPicker {
    ChordList list;
    std::string_view control;
    std::string_view caption;
    std::string_view prompt;
};
// clang-format off
inline constexpr std::array<ChordPicker, 2> ChordPickers{{
    {ChordList::GToPower, "Combo4", "Chords G - Power Chords", "Select Chord G - Power "},
    {ChordList::CToF,     "Combo3", "          Chords C-F",    "Select Chord C-F"},
}};
// clang-format on
constexpr const ChordPicker& pickerOf(ChordList list) {
    return ChordPickers[static_cast<std::size_t>(list)];
}

static_assert(pickerOf(ChordList::GToPower).list == ChordList::GToPower);
static_assert(pickerOf(ChordList::CToF).list == ChordList::CToF);

// clang-format off
// The window: its name, its client area on the screen (left, top, width, height), a border.
inline constexpr toolkit::FormSpec Window{
    nameOf(ScreenId::ChordChart), {1530, 585, 9285, 7815}, false};

inline constexpr std::array<toolkit::MenuRow, 4> Menus{{
    {"mnuFile", "&File", "mnuExit", "E&xit"},
    {"mnuFile", "&File", "btm",     "&Back to Main"},
    {"mnuView", "&View", "bf",      "Tuner"},
    {"mnuView", "&View", "dadvg",   "Scales"},
}};
// clang-format on

inline constexpr std::string_view ViewMenu = "mnuView";
inline constexpr std::string_view DiagramFrame = "Frame1";
inline constexpr std::string_view TablaturePanel = "Picture1";
inline constexpr std::string_view NameBox = "Label22";
inline constexpr std::string_view NoChordName = "(None)";

inline constexpr toolkit::FontSpec FrameCaptionFont{"MS Sans Serif", 8.25, true};
inline constexpr toolkit::FontSpec StringLetterFont{"MS Sans Serif", 9.75, true};
inline constexpr toolkit::FontSpec TablatureCaptionFont{"MS Sans Serif", 12, true};

inline constexpr toolkit::Style WhiteText{.fore = toolkit::White, .transparent = true};
// The hint fits its width on one line in the design face. The substitute face is a little
// wider at the default 8 points and would wrap "checked." under the open-string boxes, which
// cover it; half a point less keeps the sentence on one line.
inline constexpr toolkit::Style HintStyle{
    .fore = toolkit::White, .transparent = true, .font = {"MS Sans Serif", 7.5, false}
};
inline constexpr toolkit::Style FrameStyle{
    .fore = toolkit::White, .back = toolkit::Black, .font = FrameCaptionFont};
inline constexpr toolkit::Style NameBoxStyle{.back = toolkit::White, .border = true};
inline constexpr toolkit::Style FretNumberStyle{
    .fore = toolkit::White, .transparent = true, .align = toolkit::Alignment::Centre};
inline constexpr toolkit::Style OpenStringBoxStyle{.back = toolkit::Black};
inline constexpr toolkit::Style MarkerStyle{.back = MarkerColour};
inline constexpr toolkit::Style StringLetterStyle{.transparent = true, .font = StringLetterFont};
inline constexpr toolkit::Style TablatureCaptionStyle{.transparent = true,
                                                      .font = TablatureCaptionFont};

inline constexpr const ChordPicker& GPicker = pickerOf(ChordList::GToPower);
inline constexpr const ChordPicker& CPicker = pickerOf(ChordList::CToF);

// The window's own controls; the frames and the picture box come before what they hold.
// clang-format off
inline constexpr std::array<toolkit::ControlRow, 9> WindowRows{{
    // name            kind                       container left  top   width          height          caption                style
    {"Label25",       toolkit::Kind::Label,      "",       4365, 600,  2295,          375,            GPicker.caption,       WhiteText},
    {GPicker.control, toolkit::Kind::ComboBox,   "",       6240, 600,  2295,          315,            GPicker.prompt},
    {"Label2",        toolkit::Kind::Label,      "",       4440, 960,  2295,          255,            CPicker.caption,       WhiteText},
    {CPicker.control, toolkit::Kind::ComboBox,   "",       6240, 960,  2295,          315,            CPicker.prompt},
    {"Label3",        toolkit::Kind::Label,      "",       4440, 1320, 1815,          255,            "Chord Being Viewed:", WhiteText},
    {NameBox,         toolkit::Kind::Label,      "",       6240, 1320, 2295,          255,            NoChordName,           NameBoxStyle},
    {DiagramFrame,    toolkit::Kind::Frame,      "",       480,  120,  Frame1Width,   Frame1Height,   "Chord Chart",         FrameStyle},
    {"Frame3",        toolkit::Kind::Frame,      "",       4440, 2520, 4095,          3495,           "Chords in Tablature", FrameStyle},
    {TablaturePanel,  toolkit::Kind::PictureBox, "Frame3", 360,  600,  Picture1Width, Picture1Height, {},                    {.back = toolkit::White}},
}};
// clang-format on

constexpr toolkit::ControlRow labelRow(std::string_view name, const FretboardLabel& l,
                                       std::string_view container, const toolkit::Style& style) {
    return {name, toolkit::Kind::Label, container, l.left, l.top, l.width, l.height, l.caption,
            style};
}

// Lines are declared in the toolkit's default line colour; the load handling paints them.
constexpr toolkit::ControlRow lineRow(std::string_view name, std::string_view container, Twips x1,
                                      Twips y1, Twips x2, Twips y2, int width) {
    const toolkit::Style style{.fore = toolkit::WindowTextColour, .lineWidth = width};
    return {name, toolkit::Kind::Line, container, x1, y1, x2, y2, {}, style};
}

constexpr toolkit::ControlRow markerRow(const FingerMarker& m) {
    const auto& [name, left, top, width, height] = m;
    toolkit::ControlRow row{name, toolkit::Kind::Shape, DiagramFrame, left, top, width, height};
    row.style = MarkerStyle;
    return row;
}

constexpr toolkit::ControlRow boxRow(const OpenStringBox& b) {
    toolkit::ControlRow row{
        b.name, toolkit::Kind::CheckBox, DiagramFrame, b.declaredLeft, b.top, b.width, b.height};
    row.caption = b.caption;
    row.style = OpenStringBoxStyle;
    return row;
}

inline constexpr std::size_t LayoutSize =
    WindowRows.size() + FingerMarkers.size() + OpenStringBoxes.size() + 1 + FretNumbers.size() +
    DiagramLines.size() + TablatureCaptions.size() + TablatureLetters.size() + StaffLines.size();

// The whole screen as declared, from the fretboard tables. Stored order is stacking order: the
// markers lie in front of the fret numbers and lines, the captions in front of the staff.
inline constexpr std::array<toolkit::ControlRow, LayoutSize> Layout = [] {
    std::array<toolkit::ControlRow, LayoutSize> rows{};
    std::size_t n = 0;
    for (const toolkit::ControlRow& r : WindowRows)
        rows[n++] = r;
    for (const FingerMarker& m : FingerMarkers)
        rows[n++] = markerRow(m);
    for (const OpenStringBox& b : OpenStringBoxes)
        rows[n++] = boxRow(b);
    rows[n++] = labelRow(HintLabel.name, HintLabel, DiagramFrame, HintStyle);
    for (const FretboardLabel& l : FretNumbers)
        rows[n++] = labelRow(l.name, l, DiagramFrame, FretNumberStyle);
    for (const DiagramLine& l : DiagramLines)
        rows[n++] = lineRow(l.name, DiagramFrame, l.declaredX1, l.y1, l.declaredX2, l.y2, l.width);
    for (const FretboardLabel& l : TablatureCaptions)
        rows[n++] = labelRow(l.name, l, TablaturePanel, TablatureCaptionStyle);
    for (const FretboardLabel& l : TablatureLetters)
        rows[n++] = labelRow(l.name, l, TablaturePanel, StringLetterStyle);
    for (const StaffLine& l : StaffLines)
        rows[n++] = lineRow(l.name, TablaturePanel, l.x1, l.y1, l.x2, l.y2, l.width);
    if (n != rows.size())
        throw "LayoutSize does not match the rows";
    return rows;
}();

// The controls the screen works with.
inline constexpr toolkit::Handle<toolkit::Label> NameBoxHandle =
    toolkit::handleOf<toolkit::Label>(Layout, NameBox);
inline constexpr toolkit::Handle<toolkit::Frame> DiagramHandle =
    toolkit::handleOf<toolkit::Frame>(Layout, DiagramFrame);
inline constexpr std::array<toolkit::Handle<toolkit::ComboBox>, ChordPickers.size()> PickerHandles{
    toolkit::handleOf<toolkit::ComboBox>(Layout, ChordPickers[0].control),
    toolkit::handleOf<toolkit::ComboBox>(Layout, ChordPickers[1].control)};

// Row by row of their tables, string 1 first.
inline constexpr auto BoxHandles = toolkit::handlesOf<toolkit::CheckBox>(Layout, OpenStringBoxes);
inline constexpr auto MarkerHandles = toolkit::handlesOf<toolkit::Shape>(Layout, FingerMarkers);
inline constexpr auto DiagramLineHandles = toolkit::handlesOf<toolkit::Line>(Layout, DiagramLines);
inline constexpr auto StaffLineHandles = toolkit::handlesOf<toolkit::Line>(Layout, StaffLines);
// Fret numbers, fret 1 first.
inline constexpr auto FretNumberHandles = toolkit::handlesOf<toolkit::Label>(Layout, FretNumbers);
// Tablature captions in row order: row 0 is string 6.
inline constexpr auto CaptionHandles =
    toolkit::handlesOf<toolkit::Label>(Layout, TablatureCaptions);

// The tables follow the diagram's grid.
namespace detail {

inline constexpr Twips FirstStringX = 840; // string 1's line; the others follow StringSpacing apart
inline constexpr Twips NutTopY = 1320;     // also where the string lines start
inline constexpr Twips NutBottomY = 1440;  // fret n's line lies FretSpacing * n below it
inline constexpr Twips DiagramLeftX = 600; // where the horizontal lines start
inline constexpr Twips DiagramRightX = 3360; // and end
inline constexpr Twips DiagramBottomY = 6120;

inline constexpr std::size_t NutLines = StringCount;   // rows of the nut in DiagramLines
inline constexpr std::size_t FretLines = NutLines + 2; // row of fret 1's line
inline constexpr std::size_t ClosingLine = FretLines + LastFret;
static_assert(ClosingLine + 1 == DiagramLines.size());

constexpr bool isHorizontal(const DiagramLine& l, Twips y) {
    return l.x1 == DiagramLeftX && l.x2 == DiagramRightX && l.y1 == y && l.y2 == y;
}

constexpr bool diagramLinesFollowTheGrid() {
    for (StringIndex s = FirstString; s <= LastString; ++s) {
        const DiagramLine& l = DiagramLines[slotOf(s)];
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
        if (OpenStringBoxes[slotOf(s)].left != markerPosition(s, FirstFret).left)
            return false;
    for (int fret = FirstFret; fret <= LastFret; ++fret)
        if (FretNumbers[static_cast<std::size_t>(fret - FirstFret)].top !=
            markerPosition(FirstString, fret).top)
            return false;
    return true;
}
static_assert(boxesAndLabelsLineUpWithMarkers());

// A fretted marker lies wholly inside Frame1; a hidden one wholly outside.
static_assert(markerPosition(FirstString, FirstFret).left >= 0);
static_assert(markerPosition(LastString, LastFret).left + MarkerSize <= Frame1Width);
static_assert(markerPosition(LastString, LastFret).top + MarkerSize <= Frame1Height);
static_assert(HiddenMarkerLeft + MarkerSize < 0 && HiddenMarkerTop + MarkerSize < 0);

static_assert(tablatureCaptionOf(FirstString).name == "LOWE");
static_assert(tablatureCaptionOf(LastString).name == "E");

} // namespace detail

} // namespace plektaro::screens::chord_chart
