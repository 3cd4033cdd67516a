/*
 * Turns a chord name into the ticks, marker places and captions to draw, and turns a drawn diagram
 * back into the notes it sounds. Both directions rest on markerPosition and its inverse
 * fretShownAt, and the checks here pin that round trip at compile time. Placing and reading must
 * use the same handedness, or fretted strings read as unfretted.
 */
#include <plektaro/core/fretboard.h>

#include <plektaro/core/tunings.h>

#include <string_view>

namespace plektaro {

// A parked marker must read as no fret, or diagramNotes would sound its string as fretted.
static_assert(!fretShownAt(FirstString, HiddenMarkerPosition));
static_assert(fretShownAt(LastString, markerPosition(LastString, LastFret)) == LastFret);
// Left-handed, string 1 stands rightmost and string 6 leftmost, both inside the frame, and a
// marker's fret reads back only in the view that placed it.
static_assert(markerPosition(FirstString, FirstFret, Handedness::Left).left + MarkerSize <=
              DiagramWidth);
static_assert(markerPosition(LastString, FirstFret, Handedness::Left).left >= 0);
static_assert(markerPosition(LastString, FirstFret, Handedness::Left).left <
              markerPosition(FirstString, FirstFret, Handedness::Left).left);
static_assert(fretShownAt(FirstString, markerPosition(FirstString, 5, Handedness::Left),
                          Handedness::Left) == 5);
// Left-handed, string 1's marker has Left 3855 - 720 - 255 = 2880, not the right-handed 720.
static_assert(!fretShownAt(FirstString, markerPosition(FirstString, 5, Handedness::Left)));

std::optional<ChordView> chordView(ChordList list, std::string_view text, Handedness hand) {
    if (const ChordEntry* entry = findChord(list, text))
        return viewOf(*entry, hand);
    return std::nullopt;
}

std::vector<MidiNote> diagramNotes(const std::array<bool, StringCount>& openTicks,
                                   const std::array<Point, StringCount>& markerPositions,
                                   Handedness hand) {
    std::vector<MidiNote> notes;
    for (StringIndex s = FirstString; s <= LastString; ++s) {
        const auto i = slotOf(s);
        const MidiNote open = openStringNote(TuningId::Standard, s);
        // A marker outranks a tick, so a string with both sounds once, at its fret.
        if (const std::optional<int> fret = fretShownAt(s, markerPositions[i], hand))
            notes.push_back(open + *fret);
        else if (openTicks[i])
            notes.push_back(open);
    }
    return notes;
}

} // namespace plektaro
