/*
 * Finds a chord's view by name, and turns a diagram's ticks and marker places back into notes, low
 * string first.
 */
#include "fretboard.h"

#include "core/tunings.h"

#include <string_view>

namespace plektaro {

// The parking place must read as no fret, or hidden markers would sound.
static_assert(!fretShownAt(FirstString, HiddenMarkerPosition));
static_assert(fretShownAt(LastString, markerPosition(LastString, LastFret)) == LastFret);

std::optional<ChordView> chordView(ChordList list, std::string_view text) {
    if (const ChordEntry* entry = findChord(list, text))
        return viewOf(*entry);
    return std::nullopt;
}

std::vector<MidiNote> diagramNotes(const std::array<bool, StringCount>& openTicks,
                                   const std::array<Point, StringCount>& markerPositions) {
    std::vector<MidiNote> notes;
    for (StringIndex s = FirstString; s <= LastString; ++s) {
        const auto i = slotOf(s);
        const MidiNote open = openStringNote(TuningId::Standard, s);
        // The marker is asked first and overrides a ticked box: string 1 (40) at fret 1 adds 41.
        if (const std::optional<int> fret = fretShownAt(s, markerPositions[i]))
            notes.push_back(open + *fret);
        else if (openTicks[i])
            notes.push_back(open);
    }
    return notes;
}

} // namespace plektaro
