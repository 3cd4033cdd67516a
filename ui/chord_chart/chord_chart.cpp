/*
 * Runs a chord chart window whose controls are themselves the state: name, ticks and marker places
 * are read back whenever the chord is played or described. Choosing a name runs chooseFrom, which
 * asks chordView for a view and lets apply write it to the controls. strum turns ticks and marker
 * places into notes, so it plays what the diagram shows. tellDiagram renews the screen reader's
 * words after a choice or a tick, and face lays the diagram out for the other hand.
 */
#include <plektaro/ui/chord_chart/chord_chart.h>

#include <plektaro/core/chord_words.h>
#include <plektaro/ui/chord_chart/chord_chart_layout.h>
#include <plektaro/ui/text/text.h>
#include <plektaro/ui/toolkit/accessibility.h>
#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/toolkit/layout.h>
#include <plektaro/ui/toolkit/windows.h>

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace plektaro::screens {

using namespace toolkit;
using namespace chord_chart;

namespace {
// The labels that caption the pickers, in the order of ChordPickers.
constexpr std::array<Handle<Label>, ChordPickers.size()> PickerLabelHandles{
    handleOf<Label>(Layout, "Label25"), handleOf<Label>(Layout, "Label2")};
// Stops the build if these captions and the pickers' drift apart, since the labels above are
// paired with the pickers by position alone.
static_assert(WindowRows[0].caption == ChordPickers[0].caption &&
              WindowRows[2].caption == ChordPickers[1].caption);
constexpr auto LetterHandles = handlesOf<Label>(Layout, TablatureLetters);
constexpr Handle<PictureBox> TablatureHandle = handleOf<PictureBox>(Layout, TablaturePanel);
// Rows of DiagramLines, as laid out there: the strings, the nut's two edges, the frets.
constexpr std::size_t NutRow = StringCount;
// Rows 0 to 5 are the strings and 6 and 7 the nut's edges, so the fret wires begin at row 8.
constexpr std::size_t FirstFretRow = NutRow + 2;

QString spoken(StringIndex s) {
    return text::toQString(spokenStringName(s));
}

// Must undo tablatureRowOf, by which apply() places the captions: row 0 is string 6 and row 5 is
// string 1. If the two disagreed, tellTablature() would speak a caption under the wrong string.
StringIndex stringOfTablatureRow(std::size_t row) {
    return StringCount - static_cast<StringIndex>(row);
}
} // namespace

ChordChart::ChordChart(const sound::PhrasePlayerFactory& makePlayer,
                       std::shared_ptr<preferences::Preferences> preferences)
    : Form(Window, Menus)
    , player_(makePlayer())
    , preferences_(std::move(preferences)) {
    controls_ = buildLayout(*this, Layout);
    preferences::addLeftHandedItem(*this, ViewMenu, *preferences_,
                                   [this](Handedness hand) { face(hand); });
    for (std::size_t i = 0; i < ChordPickers.size(); ++i) {
        ComboBox& combo = controls_[PickerHandles[i]];
        combo.setItems(text::toQStringList(chordNames(ChordPickers[i].list)));
        // `activated` reports a choice by the user, even of the entry already shown, and not a
        // change made by code. The list is captured by value because the loop is over when the
        // signal comes.
        connect(&combo, &QComboBox::activated, this,
                [this, list = ChordPickers[i].list] { chooseFrom(list); });
    }

    // The diagram takes the focus like a button, so the space bar plays it; it draws no focus
    // mark, and the boxes keep the bar for their ticks.
    Frame& diagram = controls_[DiagramHandle];
    diagram.setFocusPolicy(Qt::StrongFocus);
    diagram.setToolTip(tr("Click to hear the chord (Space plays it again)"));
    connect(&diagram, &Container::clicked, this, &ChordChart::strum);
    for (Handle<CheckBox> box : BoxHandles) {
        controls_[box].setToolTip(tr("Tick to let this string ring open in the chord"));
        // setChecked() does not send `clicked`, so apply() can set the ticks one by one without a
        // half-changed chord being described.
        connect(&controls_[box], &QCheckBox::clicked, this, &ChordChart::tellDiagram);
    }

    // What a screen reader finds; nothing of it is seen.
    setAccessibleDescription(tr("Chord chart"));
    for (std::size_t i = 0; i < ChordPickers.size(); ++i)
        labelFor(controls_[PickerHandles[i]], controls_[PickerLabelHandles[i]]);
    for (StringIndex s = FirstString; s <= LastString; ++s) {
        const std::size_t i = slotOf(s);
        controls_[BoxHandles[i]].setAccessibleName(tr("Play %1 open").arg(spoken(s)));
        controls_[DiagramLineHandles[i]].setAccessibleName(tr("%1 string").arg(spoken(s)));
        // The diagram's controls go by slot, the tablature's by row. Each string has two staff
        // lines, at `row` and `row + StringCount`: 0 and 6 for the top row.
        const std::size_t row = tablatureRowOf(s);
        controls_[LetterHandles[row]].setAccessibleName(spoken(s));
        controls_[StaffLineHandles[row]].setAccessibleName(tr("%1 staff line").arg(spoken(s)));
        controls_[StaffLineHandles[row + StringCount]].setAccessibleName(
            tr("%1 staff line").arg(spoken(s)));
    }
    controls_[DiagramLineHandles[NutRow]].setAccessibleName(tr("Nut"));
    controls_[DiagramLineHandles[NutRow + 1]].setAccessibleName(tr("Nut"));
    for (int fret = FirstFret; fret <= LastFret; ++fret) {
        const auto i = static_cast<std::size_t>(fret - FirstFret);
        controls_[FretNumberHandles[i]].setAccessibleName(tr("Fret %1").arg(fret));
        controls_[DiagramLineHandles[FirstFretRow + i]].setAccessibleName(
            tr("Fret %1 wire").arg(fret));
    }
    controls_[DiagramLineHandles.back()].setAccessibleName(tr("Closing line"));
    controls_[TablatureHandle].setAccessibleName(tr("Tablature"));
    tellDiagram();
}

ChordChart::~ChordChart() = default;

void ChordChart::loadHandling() {
    // The shifts start from the present places, so a second run would move boxes and lines again.
    // Both ends of a line move by the same amount, which keeps its length and slope.
    for (Handle<CheckBox> handle : BoxHandles) {
        CheckBox& box = controls_[handle];
        box.setLeft(box.left() - LoadShift);
    }
    for (Handle<Line> line : DiagramLineHandles)
        controls_[line].setColour(LineColour);
    for (Handle<Line> line : StaffLineHandles)
        controls_[line].setColour(LineColour);
    for (Handle<Line> handle : DiagramLineHandles) {
        Line& line = controls_[handle];
        line.setX2(line.x2() - LoadShift);
    }
    for (Handle<Line> handle : DiagramLineHandles) {
        Line& line = controls_[handle];
        line.setX1(line.x1() - LoadShift);
    }
    for (Handle<Shape> marker : MarkerHandles)
        controls_[marker].setLeft(HiddenMarkerLeft);
    // Comes after the shifts because face() sets boxes and diagram lines outright from the layout
    // tables; a shift after it would move them off those places.
    if (hand() == Handedness::Left)
        face(Handedness::Left);
}

// Lines, boxes and fret numbers are placed from the tables, so repeated turns add up no error. A
// marker's fret is kept nowhere but in its position, so it is read back from there and placed
// anew.
void ChordChart::face(Handedness hand) {
    for (std::size_t i = 0; i < DiagramLines.size(); ++i) {
        const DiagramLine& l = DiagramLines[i];
        const bool vertical = l.x1 == l.x2;
        // A vertical line is placed once, taking its width into account, and its second end reuses
        // that x to stay upright. Otherwise the two ends are placed separately, as points without
        // width.
        const Twips x1 = vertical ? placedLineX(l.x1, l.width, hand) : placedLeft(l.x1, 0, hand);
        const Twips x2 = vertical ? x1 : placedLeft(l.x2, 0, hand);
        controls_[DiagramLineHandles[i]].setEnds({x1, l.y1, x2, l.y2});
    }
    // Right to left, a box draws its tick square at its right edge: the mirror of its place.
    const Qt::LayoutDirection direction =
        hand == Handedness::Left ? Qt::RightToLeft : Qt::LeftToRight;
    for (std::size_t i = 0; i < OpenStringBoxes.size(); ++i) {
        CheckBox& box = controls_[BoxHandles[i]];
        box.setLayoutDirection(direction);
        box.setLeft(placedLeft(OpenStringBoxes[i].left, OpenStringBoxes[i].width, hand));
    }
    for (std::size_t i = 0; i < FretNumbers.size(); ++i)
        controls_[FretNumberHandles[i]].setLeft(
            placedLeft(FretNumbers[i].left, FretNumbers[i].width, hand));
    // The markers are taken to stand as the opposite hand places them, so this must run on a
    // change of hand. A marker for which no fret is found stays where it is.
    const Handedness before = hand == Handedness::Left ? Handedness::Right : Handedness::Left;
    for (StringIndex s = FirstString; s <= LastString; ++s) {
        Shape& marker = controls_[MarkerHandles[slotOf(s)]];
        const TwipsRect& place = marker.place();
        if (const std::optional<int> fret = fretShownAt(s, {place.left, place.top}, before)) {
            const Point at = markerPosition(s, *fret, hand);
            marker.setPlace({at.left, at.top, place.width, place.height});
        }
    }
}

void ChordChart::chooseFrom(ChordList list) {
    // The list's value serves as the index into PickerHandles, so the values of ChordList must
    // follow the order of ChordPickers.
    const QString text = controls_[PickerHandles[static_cast<std::size_t>(list)]].text();
    // Set before either branch, because tellDiagram() reads the name from this box.
    controls_[NameBoxHandle].setCaption(text);
    if (const std::optional<ChordView> view = chordView(list, text.toStdString(), hand()))
        apply(*view);
    else
        tellDiagram(); // the name box no longer names what the diagram shows
}

void ChordChart::apply(const ChordView& view) {
    for (StringIndex s = FirstString; s <= LastString; ++s) {
        const std::size_t i = slotOf(s);
        controls_[BoxHandles[i]].setChecked(view.openTicks[i]);
        Shape& marker = controls_[MarkerHandles[i]];
        const Point at = view.markerPositions[i];
        marker.setPlace({at.left, at.top, marker.place().width, marker.place().height});
        // The view holds ticks, places and captions by slot, but a caption belongs to a tablature
        // row: that of string 1 goes to row 5, the lowest.
        controls_[CaptionHandles[tablatureRowOf(s)]].setCaption(text::toQString(view.captions[i]));
    }
    tellDiagram();
}

// In slot order, like markers(), so that an index means the same string in both when they are
// passed on together.
std::array<bool, StringCount> ChordChart::ticks() const {
    std::array<bool, StringCount> ticked{};
    for (std::size_t i = 0; i < ticked.size(); ++i)
        ticked[i] = controls_[BoxHandles[i]].isChecked();
    return ticked;
}

std::array<Point, StringCount> ChordChart::markers() const {
    std::array<Point, StringCount> places{};
    for (std::size_t i = 0; i < places.size(); ++i) {
        const TwipsRect& place = controls_[MarkerHandles[i]].place();
        places[i] = {place.left, place.top};
    }
    return places;
}

void ChordChart::tellDiagram() {
    const std::string name = controls_[NameBoxHandle].caption().toStdString();
    controls_[DiagramHandle].setAccessibleDescription(
        QString::fromStdString(diagramOnViewInWords(name, ticks(), markers(), hand())));
    tellTablature();
    tellFingers();
}

void ChordChart::tellTablature() {
    QStringList lines;
    for (std::size_t row = 0; row < CaptionHandles.size(); ++row) {
        const StringIndex s = stringOfTablatureRow(row);
        // An empty caption leaves only the string's name to be spoken. Each line serves twice, as
        // the caption's own name and, joined from the top row down, as the tablature's
        // description.
        const QString caption = controls_[CaptionHandles[row]].caption();
        const QString line =
            caption.isEmpty()
                ? spoken(s)
                : tr("%1: %2").arg(spoken(s),
                                   text::toQString(tablatureInWords(caption.toStdString())));
        controls_[CaptionHandles[row]].setAccessibleName(line);
        lines.append(line);
    }
    controls_[TablatureHandle].setAccessibleDescription(lines.join(QLatin1Char('\n')));
}

void ChordChart::tellFingers() {
    for (StringIndex s = FirstString; s <= LastString; ++s) {
        Shape& marker = controls_[MarkerHandles[slotOf(s)]];
        const std::optional<int> fret = fretShownAt(s, markers()[slotOf(s)], hand());
        marker.setAccessibleName(fret ? tr("Finger on %1, fret %2").arg(spoken(s)).arg(*fret)
                                      : tr("Finger on %1").arg(spoken(s)));
    }
}

// Reads the controls at the moment of the click, so ticks changed by hand since the chord was
// chosen are heard.
void ChordChart::strum() {
    player_->play({audio::Phrase::Kind::Strum, diagramNotes(ticks(), markers(), hand())});
}

} // namespace plektaro::screens
