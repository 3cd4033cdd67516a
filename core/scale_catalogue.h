#pragma once

#include <plektaro/core/handedness.h>
#include <plektaro/core/pitch.h>
#include <plektaro/core/scale_formula.h>
#include <plektaro/core/table_checks.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plektaro {

// The scales and keys the scale viewer offers, and the picture file that shows each pair.
// Scale and tonic indices are 0-based positions in Scales and Tonics.

struct ScaleRow {
    std::string_view name;    // shown in the scale picker and compared exactly
    std::string_view prefix;  // starts every picture file name of the scale
    std::string_view formula; // its notes as degrees above the tonic
    std::string_view title;   // how its pictures name it
    std::string_view keyOf;   // the seven-note mode whose key signature spells its notes
};

inline constexpr std::size_t ScaleCount = 12;
inline constexpr std::size_t TonicCount = 12;

// In the order of the scale picker's list. The modes' formulas are named in scale_formula.h; the
// blues is the minor pentatonic (0 3 5 7 10) with the flat fifth added, the arpeggios are the
// minor and major triads, and the Spanish scale is the Phrygian mode with a major third (the
// fifth mode of harmonic minor), written with the Phrygian key signature.
// clang-format off
inline constexpr std::array<ScaleRow, ScaleCount> Scales{{
    // name              prefix     formula             title                          key of
    {"Aeolian/Minor",    "Minor",   Aeolian,            "Aeolian (Minor)",             Aeolian   },
    {"Ionian/Major",     "Major",   Ionian,             "Ionian (Major)",              Ionian    },
    {"Dorian",           "Dorian",  Dorian,             "Dorian",                      Dorian    },
    {"Phrygian",         "Frigian", Phrygian,           "Phrygian",                    Phrygian  },
    {"Lydian",           "Lydian",  Lydian,             "Lydian",                      Lydian    },
    {"Myxolydian",       "Myxo",    Mixolydian,         "Mixolydian",                  Mixolydian},
    {"Blues(Minor)",     "Blue",    "1 b3 4 b5 5 b7",   "Minor Blues",                 Aeolian   },
    {"Arpeggio Minor",   "AM",      "1 b3 5",           "Minor Arpeggio",              Aeolian   },
    {"Arpeggio Major",   "A",       "1 3 5",            "Major Arpeggio",              Ionian    },
    {"Major Pentatonic", "P",       "1 2 3 5 6",        "Major Pentatonic",            Ionian    },
    {"Minor Pentatonic", "MP",      "1 b3 4 5 b7",      "Minor Pentatonic",            Aeolian   },
    {"Spanish",          "S",       "1 b2 3 4 5 b6 b7", "Spanish (Phrygian Dominant)", Phrygian  },
}};

// In the order of the tonic picker's list. Sharps only: there are no flat names.
inline constexpr std::array<std::string_view, TonicCount> Tonics{
    "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B",
};
// clang-format on

// The texts the two pickers show before a choice; neither is in a table.
inline constexpr std::string_view ScalePrompt = "Select Scale";
inline constexpr std::string_view TonicPrompt = "Select Tonic";

inline constexpr char SharpSign = '#';
inline constexpr std::string_view SharpWord = "Sharp"; // stands for SharpSign in file names
inline constexpr std::string_view PictureExtension = ".bmp";

// The row whose name equals `text` exactly (whole text, case-sensitive, no trimming), or none.
constexpr std::optional<std::size_t> scaleIndex(std::string_view text) {
    const auto it = std::find_if(Scales.begin(), Scales.end(),
                                 [text](const ScaleRow& row) { return row.name == text; });
    if (it == Scales.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - Scales.begin());
}
constexpr std::optional<std::size_t> tonicIndex(std::string_view text) {
    const auto it = std::find(Tonics.begin(), Tonics.end(), text);
    if (it == Tonics.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - Tonics.begin());
}

namespace detail::catalogue {

// A picture file name built without allocating, so that the compiler can check all of them.
inline constexpr std::size_t PictureNameCapacity = 24;
struct PictureName {
    std::array<char, PictureNameCapacity> chars{};
    std::size_t size = 0;

    constexpr void append(std::string_view text) {
        for (char c : text)
            chars[size++] = c;
    }
    constexpr std::string_view view() const { return {chars.data(), size}; }
};

// Prefix, tonic letter, "Sharp" for a sharp tonic, extension: "A" + "C#" gives "ACSharp.bmp".
constexpr PictureName buildPictureName(const ScaleRow& scale, std::string_view tonic) {
    PictureName name;
    name.append(scale.prefix);
    name.append(tonic.substr(0, 1));
    if (tonic.ends_with(SharpSign))
        name.append(SharpWord);
    name.append(PictureExtension);
    return name;
}

constexpr bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool isLetter(char c) {
    return isUpper(c) || (c >= 'a' && c <= 'z');
}

constexpr bool everyRowFilled() {
    return std::all_of(Scales.begin(), Scales.end(), [](const ScaleRow& r) {
        return !r.name.empty() && !r.prefix.empty() && formulaWellFormed(r.formula) &&
               !r.title.empty() && isSevenNoteMode(r.keyOf);
    });
}

// A prefix is plain ASCII letters, so every file name is letters followed by the extension.
constexpr bool prefixesAreLetters() {
    return std::all_of(Scales.begin(), Scales.end(), [](const ScaleRow& r) {
        return std::all_of(r.prefix.begin(), r.prefix.end(), isLetter);
    });
}

// One capital letter, optionally followed by the sharp sign.
constexpr bool tonicsWellFormed() {
    return std::all_of(Tonics.begin(), Tonics.end(), [](std::string_view t) {
        return (t.size() == 1 || (t.size() == 2 && t[1] == SharpSign)) && isUpper(t[0]);
    });
}

constexpr bool allPictureNamesDistinct() {
    std::array<PictureName, ScaleCount * TonicCount> names{};
    for (std::size_t s = 0; s < ScaleCount; ++s)
        for (std::size_t t = 0; t < TonicCount; ++t)
            names[s * TonicCount + t] = buildPictureName(Scales[s], Tonics[t]);
    return allDistinct(names, [](const PictureName& n) { return n.view(); });
}

} // namespace detail::catalogue

static_assert(detail::catalogue::everyRowFilled());
static_assert(allDistinct(Scales, [](const ScaleRow& r) { return r.name; }));
static_assert(allDistinct(Scales, [](const ScaleRow& r) { return r.prefix; }));
static_assert(allDistinct(Tonics, [](std::string_view t) { return t; }));
static_assert(detail::catalogue::prefixesAreLetters());
static_assert(detail::catalogue::tonicsWellFormed());
static_assert(!scaleIndex(ScalePrompt) && !scaleIndex(TonicPrompt));
static_assert(!tonicIndex(ScalePrompt) && !tonicIndex(TonicPrompt));
// Also proves that every name fits the builder's buffer: an overflow stops the compiler here.
static_assert(detail::catalogue::allPictureNamesDistinct());

// The picture file of scale row `scale` in key `tonic`, a bare name such as "MinorCSharp.bmp".
// Both indices must be below ScaleCount and TonicCount; others throw std::out_of_range.
std::string pictureFileName(std::size_t scale, std::size_t tonic);

// The left-handed pictures lie in this folder beside the pictures, under the same names.
inline constexpr std::string_view LeftHandedPictureFolder = "left-handed";

// Where the picture named `name` (a bare name, as pictureFileName gives) facing `hand` is
// found: `name` itself right-handed, "left-handed/<name>" left-handed.
std::string pictureFacing(std::string_view name, Handedness hand);

// The picture file for the texts the two pickers hold (possibly typed by the user), or none
// when either text is not exactly a name of its own table. The scale text is looked up among
// the scale names only, the tonic text among the tonics only.
std::optional<std::string> pictureFileFor(std::string_view scaleText, std::string_view tonicText);

// The octave a scale is played from: its tonic lies between C3 and B3, where every key can run
// an octave up on a guitar in standard tuning.
inline constexpr int ScaleRunOctave = 3;

// Scale row `scale` in key `tonic` played up one octave from its tonic and back down: the
// tonic, each further note of the formula, the octave, then the same notes falling, tonic last
// (an n-note scale gives 2n + 1 notes). Indices as for pictureFileName; others throw
// std::out_of_range.
std::vector<MidiNote> scaleRun(std::size_t scale, std::size_t tonic);

} // namespace plektaro
