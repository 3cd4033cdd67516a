#pragma once

#include <plektaro/core/chord_library.h>
#include <plektaro/core/handedness.h>
#include <plektaro/core/pitch.h>
#include <plektaro/core/units.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace plektaro {

inline constexpr Twips StringSpacing = 480; // between neighbouring strings
inline constexpr Twips FretSpacing = 360;   // between neighbouring frets
// String 1's marker and open-string box share this Left; fret 1's marker and number label share
// this Top.
inline constexpr Twips FirstMarkerLeft = 720;
inline constexpr Twips FirstFretTop = 1560;
inline constexpr Twips MarkerSize = 255;

// Frame1's width. The left-handed diagram (string 1 at the right, the fret numbers at the right
// edge) mirrors the right-handed one about the frame's middle, so whatever lies inside the frame
// right-handed lies inside it left-handed too.
inline constexpr Twips DiagramWidth = 3855;
// The toolkit strokes lines in whole pixels of this many twips.
inline constexpr Twips StrokeTwips = 15;

// The Left of an element `width` wide whose right-handed Left is `left` (in Frame1), in the
// diagram facing `hand`: as given right-handed, its mirror image's Left left-handed. Applied
// twice it gives `left` back, so it also turns a left-handed place into the right-handed one.
constexpr Twips placedLeft(Twips left, Twips width, Handedness hand) {
    return hand == Handedness::Right ? left : DiagramWidth - left - width;
}

// The X of a vertical line stroked `widthPixels` wide whose right-handed X is `x`, in the diagram
// facing `hand`. The toolkit centres an even stroke on X and an odd one half a pixel right of
// it, so the mirrored X is the one whose stroke covers the mirrored pixels. The ends of a
// horizontal line mirror as points: placedLeft(x, 0, hand).
constexpr Twips placedLineX(Twips x, int widthPixels, Handedness hand) {
    return hand == Handedness::Right ? x : DiagramWidth - x - (widthPixels % 2) * StrokeTwips;
}

// A marker is hidden by moving it out of Frame1, never by a visibility flag. The load handling
// sets only the Left of each marker to HiddenMarkerLeft (its Top stays); a view parks an
// unused marker at HiddenMarkerPosition.
inline constexpr Twips HiddenMarkerLeft = -2960;
inline constexpr Twips HiddenMarkerTop = -2000;
inline constexpr Point HiddenMarkerPosition{HiddenMarkerLeft, HiddenMarkerTop};

// Where marker s stands to show fret `fret`: its final (Left, Top) in Frame1, in the diagram
// facing `hand`. Its Left lines up with string s's open-string box, its Top with fret `fret`'s
// number label. Defined for s in FirstString..LastString and fret in FirstFret..LastFret; other
// values give a place off the drawn diagram.
constexpr Point markerPosition(StringIndex s, int fret, Handedness hand = Handedness::Right) {
    return {placedLeft(FirstMarkerLeft + StringSpacing * (s - FirstString), MarkerSize, hand),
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

// The view of `entry`, in the diagram facing `hand`. Every field of every string is set, so
// applying a view leaves nothing of the one before. A string is ticked only when Open and
// carries a marker only when Fretted; the captions are the entry's tablature as stored, blanks
// included, never derived from the diagram, and the same in either view.
constexpr ChordView viewOf(const ChordEntry& entry, Handedness hand = Handedness::Right) {
    ChordView view{};
    for (StringIndex s = FirstString; s <= LastString; ++s) {
        const auto i = slotOf(s);
        const DiagramCell cell = entry.cell(s);
        view.openTicks[i] = cell.kind == CellKind::Open;
        view.markerPositions[i] = cell.kind == CellKind::Fretted
                                      ? markerPosition(s, cell.fret, hand)
                                      : HiddenMarkerPosition;
        view.captions[i] = entry.caption(s);
    }
    return view;
}

// The view of the chord of `list` whose name is exactly `text` (see findChord), or none.
std::optional<ChordView> chordView(ChordList list, std::string_view text,
                                   Handedness hand = Handedness::Right);

// The fret marker s shows standing at `at` (final, in Frame1) in the diagram facing `hand`: the
// fret whose place markerPosition gives, or none anywhere else (hidden, or off the grid).
constexpr std::optional<int> fretShownAt(StringIndex s, Point at,
                                         Handedness hand = Handedness::Right) {
    const Point first = markerPosition(s, FirstFret, hand);
    const int offset = at.top - first.top;
    if (at.left != first.left || offset < 0 || offset % FretSpacing != 0)
        return std::nullopt;
    const int fret = FirstFret + offset / FretSpacing;
    if (fret > LastFret)
        return std::nullopt;
    return fret;
}

// What the diagram facing `hand` sounds when strummed, as it stands: each array holds string 1
// at [0] to string 6 at [5], the markers' places final in Frame1. A string sounds at its
// marker's fret when the marker stands on one, else open when its box is ticked, else not at
// all; in standard tuning, strings low to high whichever way the diagram faces.
std::vector<MidiNote> diagramNotes(const std::array<bool, StringCount>& openTicks,
                                   const std::array<Point, StringCount>& markerPositions,
                                   Handedness hand = Handedness::Right);

} // namespace plektaro
