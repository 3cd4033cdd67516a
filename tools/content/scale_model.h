#pragma once

// What a scale picture shows, worked out without any drawing: the notes of a scale in a key,
// spelled as a guitarist reads them, and every place on the fretboard where they lie.

#include <plektaro/core/pitch.h>
#include <plektaro/core/scale_catalogue.h>
#include <plektaro/core/scale_formula.h>
#include <plektaro/core/units.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plektaro::content {

// A spelled note: a letter with its sharps (+) or flats (-).
struct NoteName {
    int letter;     // index into NoteLetters: 0 = C .. 6 = B
    int alteration; // -2 double flat .. +2 double sharp
    friend constexpr bool operator==(const NoteName&, const NoteName&) = default;
};

// 0 = C .. 11 = B.
int pitchClassOf(NoteName note);

// The signs a text uses for flats and sharps.
struct AccidentalSigns {
    std::string_view flat;
    std::string_view sharp;
};
inline constexpr AccidentalSigns AsciiSigns{"b", "#"};
inline constexpr AccidentalSigns MusicSigns{"\u266D", "\u266F"}; // the music flat and sharp

// "Bb", "C#", "F##" with AsciiSigns.
std::string noteText(NoteName note, AccidentalSigns signs);

// A formula as a guitarist writes it, with the given signs: "1 2 b3 4 5 b6 b7".
std::string formulaText(std::string_view formula, AccidentalSigns signs);

// Frets a picture shows: the open strings (fret 0) and frets 1..LastFretShown, more than the
// chord chart's diagram.
inline constexpr int LastFretShown = 15;

// One marked place: string (1 = low E .. 6 = high E) and fret (0 = open).
struct Mark {
    StringIndex string;
    int fret;
    NoteName name;
    bool root;
};

struct ScaleDiagram {
    std::string title;           // e.g. "E Dorian", or "A#/Bb Ionian (Major)" when respelled
    std::string pickedAs;        // the catalogue's tonic when the diagram spells it otherwise
    std::string formula;         // e.g. "1 2 b3 4 5 b6 b7"
    NoteName tonic;              // the tonic as spelled in this diagram
    std::vector<NoteName> notes; // the scale's notes from the tonic up
    std::vector<Mark> marks;     // string by string from the low E, frets rising
};

// The spelling rule. The tonic keeps its catalogue name, except that a sharp tonic (C#, D#,
// F#, G#, A#) is written as its flat neighbour (Db, Eb, Gb, Ab, Bb) when that reads better:
//   1. a spelling whose notes need no double sharp or flat wins (A# major would need three,
//      so A# Ionian is written as Bb major);
//   2. then the one whose key signature has fewer sharps or flats; the key signature is that
//      of the seven-note mode in the scale row's `keyOf` on the same tonic (C# Ionian is
//      written as Db major, 5 flats instead of 7 sharps);
//   3. a tie keeps the catalogue name (D# Aeolian stays D# minor: 6 sharps against 6 flats).
// Each further note takes the letter of its degree counted from the tonic's letter, and the
// sharps or flats that bring the letter to its pitch. Seven-note scales therefore use each
// letter once; the blues writes its flat fifth on the fifth's letter (A blues: Eb and E).
NoteName spelledTonic(std::size_t scale, std::size_t tonic);

// The diagram of catalogue scale `scale` in catalogue key `tonic` (indices into Scales and
// Tonics; others throw std::out_of_range), in standard tuning, frets 0..LastFretShown.
ScaleDiagram diagramFor(std::size_t scale, std::size_t tonic, AccidentalSigns signs = AsciiSigns);

// What the picture of `scale` in `tonic` shows, in words, with the music signs: its title, its
// key as the picture spells it, and its notes from the tonic up: "Dorian in E: E F♯ G A B C♯ D",
// "Ionian (Major) in A♯/B♭: B♭ C D E♭ F G A". Indices as for diagramFor.
std::string scaleInWords(std::size_t scale, std::size_t tonic);

} // namespace plektaro::content
