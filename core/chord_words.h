#pragma once

// The chord chart's diagram and tablature told in words, for a listener who cannot see them.

#include <plektaro/core/chord_library.h>
#include <plektaro/core/handedness.h>
#include <plektaro/core/pitch.h>
#include <plektaro/core/units.h>

#include <array>
#include <string>
#include <string_view>

namespace plektaro {

// What a string is called when read out, string 1 (FirstString) to 6: "low E", "A", "D", "G",
// "B", "high E" (standard tuning, in which the diagram is drawn).
std::string_view spokenStringName(StringIndex s);

// A note read out as letter, sign and octave in scientific pitch notation: "C3", "F♯2" or,
// with `flats`, "G♭2" for the same pitch class. The signs are the music sharp and flat.
std::string spokenNote(MidiNote note, bool flats);

// A tablature symbol in words: "-" "not played", "0" "open", "3" "fret 3". Blanks around the
// symbol are ignored; an empty caption reads "not played".
std::string tablatureInWords(std::string_view caption);

// The fretboard diagram as it stands, in words: `title`, then each string from low E to high E
// with what the diagram shows on it and, when it sounds, its note:
//   "C Major: low E not played, A fret 3 (C3), D fret 2 (E3), G open (G3), B fret 1 (C4),
//   high E open (E4)"
// Arrays hold string 1 at [0]; marker places are final, in Frame1 of the diagram facing `hand`
// (see diagramNotes): a string whose marker stands on a fret is fretted there, else open when
// ticked, else not played. Notes are spelt with flats when the title's root is a flat ("Bb Major"),
// with sharps otherwise.
std::string diagramInWords(std::string_view title, const std::array<bool, StringCount>& openTicks,
                           const std::array<Point, StringCount>& markerPositions,
                           Handedness hand = Handedness::Right);

// The diagram of `entry` in words, titled with its name.
std::string chordInWords(const ChordEntry& entry);

// The diagram as it stands told under the name the chord chart shows for it: `nameBox` when it
// names a chord of either list (see findChord) whose shape the diagram shows exactly; else, as
// after a typed name that matches none or a box ticked by hand, "Shape on view: ..."; and "No
// chord on view" while no string sounds. Arrays as for diagramInWords.
std::string diagramOnViewInWords(std::string_view nameBox,
                                 const std::array<bool, StringCount>& openTicks,
                                 const std::array<Point, StringCount>& markerPositions,
                                 Handedness hand = Handedness::Right);

} // namespace plektaro
