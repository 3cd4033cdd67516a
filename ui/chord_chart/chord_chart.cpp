#include "chord_chart.h"

#include "ui/toolkit/drawn.h"
#include "ui/toolkit/layout.h"
#include "ui/toolkit/windows.h"

#include <QStringList>

#include <array>
#include <cstddef>

namespace plektaro::ui {

namespace {
constexpr FormSpec Window{
    "Form1", {1530, 585, 9285, 7815},
     false
};

// clang-format off
constexpr std::array<MenuRow, 4> Menus{{
    {"mnuFile", "&File", "mnuExit", "E&xit"},
    {"mnuFile", "&File", "btm",     "&Back to Main"},
    {"mnuView", "&View", "bf",      "Tuner"},
    {"mnuView", "&View", "dadvg",   "Scales"},
}};
// clang-format on

constexpr std::string_view DiagramFrame = "Frame1";
constexpr std::string_view TablaturePanel = "Picture1";
constexpr std::string_view NameBox = "Label22";
constexpr std::string_view NoChordName = "(None)";

constexpr FontSpec FrameCaptionFont{"MS Sans Serif", 8.25, true};
constexpr FontSpec StringLetterFont{"MS Sans Serif", 9.75, true};
constexpr FontSpec TablatureCaptionFont{"MS Sans Serif", 12, true};

constexpr Style WhiteText{.fore = White, .transparent = true};
// The hint fits its width on one line in the design face. The substitute face is a little
// wider at the default 8 points and would wrap "checked." under the open-string boxes, which
// cover it; half a point less keeps the sentence on one line.
constexpr Style HintStyle{
    .fore = White, .transparent = true, .font = {"MS Sans Serif", 7.5, false}
};
constexpr Style FrameStyle{.fore = White, .back = Black, .font = FrameCaptionFont};
constexpr Style NameBoxStyle{.back = White, .border = true};
constexpr Style FretNumberStyle{.fore = White, .transparent = true, .align = Alignment::Centre};
constexpr Style OpenStringBoxStyle{.back = Black};
constexpr Style MarkerStyle{.back = MarkerColour};
constexpr Style StringLetterStyle{.transparent = true, .font = StringLetterFont};
constexpr Style TablatureCaptionStyle{.transparent = true, .font = TablatureCaptionFont};

constexpr const ChordPicker& GPicker = pickerOf(ChordList::GToPower);
constexpr const ChordPicker& CPicker = pickerOf(ChordList::CToF);

// The window's own controls; the frames and the picture box come before what they hold.
// clang-format off
constexpr std::array<ControlRow, 9> WindowRows{{
    // name          kind              container left  top   width          height          caption                style
    {"Label25",       Kind::Label,      "",       4365, 600,  2295,          375,            GPicker.caption,       WhiteText},
    {GPicker.control, Kind::ComboBox,   "",       6240, 600,  2295,          315,            GPicker.prompt},
    {"Label2",        Kind::Label,      "",       4440, 960,  2295,          255,            CPicker.caption,       WhiteText},
    {CPicker.control, Kind::ComboBox,   "",       6240, 960,  2295,          315,            CPicker.prompt},
    {"Label3",        Kind::Label,      "",       4440, 1320, 1815,          255,            "Chord Being Viewed:", WhiteText},
    {NameBox,         Kind::Label,      "",       6240, 1320, 2295,          255,            NoChordName,           NameBoxStyle},
    {DiagramFrame,    Kind::Frame,      "",       480,  120,  Frame1Width,   Frame1Height,   "Chord Chart",         FrameStyle},
    {"Frame3",        Kind::Frame,      "",       4440, 2520, 4095,          3495,           "Chords in Tablature", FrameStyle},
    {TablaturePanel,  Kind::PictureBox, "Frame3", 360,  600,  Picture1Width, Picture1Height, {},                    {.back = White}},
}};
// clang-format on

// The name a member of a control array goes by, "Label4(2)"; other controls keep their name.
struct ControlName {
    std::array<char, 24> text{};
    std::size_t size = 0;

    constexpr void append(char c) { text[size++] = c; }
    constexpr std::string_view view() const { return {text.data(), size}; }
};

constexpr ControlName controlName(const FretboardLabel& label) {
    ControlName out;
    for (char c : label.name)
        out.append(c);
    if (label.index == NoIndex)
        return out;
    std::array<char, 12> digits{};
    std::size_t count = 0;
    for (int i = label.index; count == 0 || i > 0; i /= 10)
        digits[count++] = static_cast<char>('0' + i % 10);
    out.append('(');
    while (count > 0)
        out.append(digits[--count]);
    out.append(')');
    return out;
}

constexpr std::array<ControlName, StringCount> StringLetterNames = [] {
    std::array<ControlName, StringCount> names{};
    for (std::size_t k = 0; k < names.size(); ++k)
        names[k] = controlName(TablatureLetters[k]);
    return names;
}();
static_assert(StringLetterNames[0].view() == "Label4(2)");
static_assert(StringLetterNames[1].view() == "Label6");

constexpr ControlRow labelRow(std::string_view name, const FretboardLabel& l,
                              std::string_view container, const Style& style) {
    return {name, Kind::Label, container, l.left, l.top, l.width, l.height, l.caption, style};
}

// Lines are declared in the toolkit's default line colour; the load handling paints them.
constexpr ControlRow lineRow(std::string_view name, std::string_view container, Twips x1, Twips y1,
                             Twips x2, Twips y2, int width) {
    const Style style{.fore = WindowTextColour, .lineWidth = width};
    return {name, Kind::Line, container, x1, y1, x2, y2, {}, style};
}

constexpr ControlRow markerRow(const FingerMarker& m) {
    const auto& [name, left, top, width, height] = m;
    ControlRow row{name, Kind::Shape, DiagramFrame, left, top, width, height};
    row.style = MarkerStyle;
    return row;
}

constexpr ControlRow boxRow(const OpenStringBox& b) {
    ControlRow row{b.name, Kind::CheckBox, DiagramFrame, b.declaredLeft, b.top, b.width, b.height};
    row.caption = b.caption;
    row.style = OpenStringBoxStyle;
    return row;
}

constexpr std::size_t LayoutSize =
    WindowRows.size() + FingerMarkers.size() + OpenStringBoxes.size() + 1 + FretNumbers.size() +
    DiagramLines.size() + TablatureCaptions.size() + TablatureLetters.size() + StaffLines.size();

// The whole screen as declared, from the fretboard tables. Stored order is stacking order: the
// markers lie in front of the fret numbers and lines, the captions in front of the staff.
constexpr std::array<ControlRow, LayoutSize> Layout = [] {
    std::array<ControlRow, LayoutSize> rows{};
    std::size_t n = 0;
    for (const ControlRow& r : WindowRows)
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
    for (std::size_t k = 0; k < TablatureLetters.size(); ++k)
        rows[n++] = labelRow(StringLetterNames[k].view(), TablatureLetters[k], TablaturePanel,
                             StringLetterStyle);
    for (const StaffLine& l : StaffLines)
        rows[n++] = lineRow(l.name, TablaturePanel, l.x1, l.y1, l.x2, l.y2, l.width);
    if (n != rows.size())
        throw "LayoutSize does not match the rows";
    return rows;
}();

QStringList itemsOf(ChordList list) {
    QStringList items;
    for (std::string_view name : chordNames(list))
        items.append(toQString(name));
    return items;
}

std::size_t slotOf(StringIndex s) {
    return static_cast<std::size_t>(s - FirstString);
}

} // namespace

ChordChart::ChordChart(const PhrasePlayerFactory& makePlayer)
    : Form(Window)
    , player_(makePlayer()) {
    addMenus(Menus);
    buildLayout(*this, Layout);
    for (const ChordPicker& picker : ChordPickers) {
        ComboBox& combo = control<ComboBox>(picker.control);
        combo.setItems(itemsOf(picker.list));
        connect(&combo, &QComboBox::activated, this,
                [this, list = picker.list] { chooseFrom(list); });
    }

    // The diagram takes the focus like a button, so the space bar plays it; it draws no focus
    // mark, and the boxes keep the bar for their ticks.
    Frame& diagram = control<Frame>(DiagramFrame);
    diagram.setFocusPolicy(Qt::StrongFocus);
    diagram.setToolTip(tr("Click to hear the chord (Space plays it again)"));
    connect(&diagram, &Container::clicked, this, &ChordChart::strum);
    for (const OpenStringBox& b : OpenStringBoxes)
        control<CheckBox>(b.name).setToolTip(tr("Tick to let this string ring open in the chord"));
}

ChordChart::~ChordChart() = default;

void ChordChart::loadHandling() {
    for (const OpenStringBox& b : OpenStringBoxes) {
        CheckBox& box = control<CheckBox>(b.name);
        box.setLeft(box.left() - LoadShift);
    }
    for (const DiagramLine& l : DiagramLines)
        control<Line>(l.name).setColour(LineColour);
    for (const StaffLine& l : StaffLines)
        control<Line>(l.name).setColour(LineColour);
    for (const DiagramLine& l : DiagramLines) {
        Line& line = control<Line>(l.name);
        line.setX2(line.x2() - LoadShift);
    }
    for (const DiagramLine& l : DiagramLines) {
        Line& line = control<Line>(l.name);
        line.setX1(line.x1() - LoadShift);
    }
    for (const FingerMarker& m : FingerMarkers)
        control<Shape>(m.name).setLeft(HiddenMarkerLeft);
}

void ChordChart::chooseFrom(ChordList list) {
    const QString text = control<ComboBox>(pickerOf(list).control).text();
    control<Label>(NameBox).setCaption(text);
    if (const ChordEntry* entry = findChord(list, text.toStdString()))
        apply(viewOf(*entry));
}

void ChordChart::apply(const ChordView& view) {
    for (StringIndex s = FirstString; s <= LastString; ++s) {
        const std::size_t i = slotOf(s);
        control<CheckBox>(OpenStringBoxes[i].name).setChecked(view.openTicks[i]);
        Shape& marker = control<Shape>(FingerMarkers[i].name);
        const Point at = view.markerPositions[i];
        marker.setPlace({at.left, at.top, marker.place().width, marker.place().height});
        control<Label>(tablatureCaptionOf(s).name).setCaption(toQString(view.captions[i]));
    }
}

void ChordChart::strum() {
    std::array<bool, StringCount> ticks{};
    std::array<Point, StringCount> markers{};
    for (StringIndex s = FirstString; s <= LastString; ++s) {
        const std::size_t i = slotOf(s);
        ticks[i] = control<CheckBox>(OpenStringBoxes[i].name).isChecked();
        const TwipsRect& place = control<Shape>(FingerMarkers[i].name).place();
        markers[i] = {place.left, place.top};
    }
    player_->play({audio::Phrase::Kind::Strum, diagramNotes(ticks, markers)});
}

} // namespace plektaro::ui
