#pragma once

// What a scale picture shows, worked out without any drawing: the notes of a scale in a key,
// spelled as a guitarist reads them, and every place on the fretboard where they lie.

#include "core/scale_catalogue.h"
#include "core/units.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plektaro::content {

inline constexpr int SemitonesPerOctave = 12;
inline constexpr int LettersPerOctave = 7;

// A scale degree as guitarists write it: "b3" is the minor third, "#4" the raised fourth.
struct Degree {
    int number;     // 1..7
    int alteration; // -1 flat, 0 natural, +1 sharp
};

// Semitones of the natural degrees 1..7 above the tonic (the major scale).
inline constexpr std::array<int, LettersPerOctave> MajorScaleSemitones{0, 2, 4, 5, 7, 9, 11};

constexpr int semitonesOf(Degree d) {
    return MajorScaleSemitones[static_cast<std::size_t>(d.number - 1)] + d.alteration;
}

// A formula split into its degrees; size 0 when the text is malformed.
struct DegreeList {
    std::array<Degree, LettersPerOctave> items{};
    std::size_t size = 0;
};

// Parses a formula such as "1 2 b3 4 5 b6 b7": degrees separated by single spaces, each an
// optional 'b' or '#' followed by a digit 1..7, at most seven of them.
constexpr DegreeList parseFormula(std::string_view formula) {
    DegreeList list;
    const DegreeList malformed;
    std::size_t at = 0;
    while (at < formula.size()) {
        if (list.size == list.items.size())
            return malformed;
        int alteration = 0;
        if (formula[at] == 'b' || formula[at] == '#') {
            alteration = formula[at] == 'b' ? -1 : 1;
            ++at;
        }
        if (at >= formula.size() || formula[at] < '1' || formula[at] > '7')
            return malformed;
        list.items[list.size++] = {formula[at] - '0', alteration};
        ++at;
        if (at < formula.size() && (formula[at] != ' ' || ++at == formula.size()))
            return malformed;
    }
    return list;
}

// Formulas of the seven-note modes of the major scale, named so that a row below can say
// whose key signature spells it. Semitones above the tonic in the comments.
inline constexpr std::string_view Ionian = "1 2 3 4 5 6 7";       // 0 2 4 5 7 9 11
inline constexpr std::string_view Dorian = "1 2 b3 4 5 6 b7";     // 0 2 3 5 7 9 10
inline constexpr std::string_view Phrygian = "1 b2 b3 4 5 b6 b7"; // 0 1 3 5 7 8 10
inline constexpr std::string_view Lydian = "1 2 3 #4 5 6 7";      // 0 2 4 6 7 9 11
inline constexpr std::string_view Mixolydian = "1 2 3 4 5 6 b7";  // 0 2 4 5 7 9 10
inline constexpr std::string_view Aeolian = "1 2 b3 4 5 b6 b7";   // 0 2 3 5 7 8 10

struct ScaleShape {
    std::string_view catalogueName; // the scale's name in the catalogue, which fixes the order
    std::string_view title;         // how the picture names the scale
    std::string_view formula;       // its notes as degrees above the tonic
    std::string_view keyOf;         // the mode whose key signature chooses the tonic's spelling
};

// One row per catalogue scale, in the catalogue's order. The modes are commented above; the
// blues is the minor pentatonic with the flat fifth added, the arpeggios are the minor and
// major triads, and the Spanish scale is the Phrygian mode with a major third (the fifth mode
// of harmonic minor), written with the Phrygian key signature.
// clang-format off
inline constexpr std::array<ScaleShape, ScaleCount> ScaleShapes{{
    {"Aeolian/Minor",    "Aeolian (Minor)",             Aeolian,            Aeolian   },
    {"Ionian/Major",     "Ionian (Major)",              Ionian,             Ionian    },
    {"Dorian",           "Dorian",                      Dorian,             Dorian    },
    {"Phrygian",         "Phrygian",                    Phrygian,           Phrygian  },
    {"Lydian",           "Lydian",                      Lydian,             Lydian    },
    {"Myxolydian",       "Mixolydian",                  Mixolydian,         Mixolydian},
    {"Blues(Minor)",     "Minor Blues",                 "1 b3 4 b5 5 b7",   Aeolian   }, // 0 3 5 6 7 10
    {"Arpeggio Minor",   "Minor Arpeggio",              "1 b3 5",           Aeolian   }, // 0 3 7
    {"Arpeggio Major",   "Major Arpeggio",              "1 3 5",            Ionian    }, // 0 4 7
    {"Major Pentatonic", "Major Pentatonic",            "1 2 3 5 6",        Ionian    }, // 0 2 4 7 9
    {"Minor Pentatonic", "Minor Pentatonic",            "1 b3 4 5 b7",      Aeolian   }, // 0 3 5 7 10
    {"Spanish",          "Spanish (Phrygian Dominant)", "1 b2 3 4 5 b6 b7", Phrygian  }, // 0 1 4 5 7 8 10
}};
// clang-format on

namespace detail {

// Starts with the tonic, semitones rising within one octave, degree numbers never falling
// (the blues has its flat fifth and its fifth on the same degree).
constexpr bool formulaWellFormed(std::string_view formula) {
    const DegreeList list = parseFormula(formula);
    if (list.size == 0 || list.items[0].number != 1 || list.items[0].alteration != 0)
        return false;
    for (std::size_t i = 1; i < list.size; ++i) {
        const Degree& before = list.items[i - 1];
        const Degree& now = list.items[i];
        if (now.number < before.number || semitonesOf(now) <= semitonesOf(before) ||
            semitonesOf(now) >= SemitonesPerOctave)
            return false;
    }
    return true;
}

constexpr bool isSevenNoteMode(std::string_view formula) {
    return formulaWellFormed(formula) && parseFormula(formula).size == LettersPerOctave;
}

constexpr bool shapesMatchCatalogue() {
    for (std::size_t i = 0; i < ScaleShapes.size(); ++i)
        if (ScaleShapes[i].catalogueName != Scales[i].name)
            return false;
    return true;
}

constexpr bool shapesWellFormed() {
    for (const ScaleShape& shape : ScaleShapes)
        if (shape.title.empty() || !formulaWellFormed(shape.formula) ||
            !isSevenNoteMode(shape.keyOf))
            return false;
    return true;
}

} // namespace detail

static_assert(detail::shapesMatchCatalogue(), "rows must follow the catalogue's scale order");
static_assert(detail::shapesWellFormed());

inline constexpr std::string_view NoteLetters = "CDEFGAB";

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

// Frets shown: the open strings (fret 0) and frets 1..LastFret.
inline constexpr int LastFret = 15;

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
//      of the seven-note mode in the scale's `keyOf` column on the same tonic (C# Ionian is
//      written as Db major, 5 flats instead of 7 sharps);
//   3. a tie keeps the catalogue name (D# Aeolian stays D# minor: 6 sharps against 6 flats).
// Each further note takes the letter of its degree counted from the tonic's letter, and the
// sharps or flats that bring the letter to its pitch. Seven-note scales therefore use each
// letter once; the blues writes its flat fifth on the fifth's letter (A blues: Eb and E).
NoteName spelledTonic(std::size_t scale, std::size_t tonic);

// The diagram of catalogue scale `scale` in catalogue key `tonic` (indices into Scales and
// Tonics; others throw std::out_of_range), in standard tuning, frets 0..LastFret.
ScaleDiagram diagramFor(std::size_t scale, std::size_t tonic, AccidentalSigns signs = AsciiSigns);

// Pitch of the open strings in standard tuning as MIDI notes (E2 = 40), string 1 first.
std::array<int, StringCount> standardTuning();

} // namespace plektaro::content
