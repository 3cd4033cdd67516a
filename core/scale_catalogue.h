#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plektaro {

// The scales and keys the scale viewer offers, and the picture file that shows each pair.
// Scale and tonic indices are 0-based positions in Scales and Tonics.

struct ScaleRow {
    std::string_view name;   // shown in the scale picker and compared exactly
    std::string_view prefix; // starts every picture file name of the scale
};

inline constexpr std::size_t ScaleCount = 12;
inline constexpr std::size_t TonicCount = 12;

// In the order of the scale picker's list.
// clang-format off
inline constexpr std::array<ScaleRow, ScaleCount> Scales{{
    {"Aeolian/Minor",    "Minor"  },
    {"Ionian/Major",     "Major"  },
    {"Dorian",           "Dorian" },
    {"Phrygian",         "Frigian"},
    {"Lydian",           "Lydian" },
    {"Myxolydian",       "Myxo"   },
    {"Blues(Minor)",     "Blue"   },
    {"Arpeggio Minor",   "AM"     },
    {"Arpeggio Major",   "A"      },
    {"Major Pentatonic", "P"      },
    {"Minor Pentatonic", "MP"     },
    {"Spanish",          "S"      },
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
    return std::all_of(Scales.begin(), Scales.end(),
                       [](const ScaleRow& r) { return !r.name.empty() && !r.prefix.empty(); });
}

template <typename Range, typename Key> constexpr bool allDistinct(const Range& rows, Key key) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            if (key(rows[i]) == key(rows[j]))
                return false;
    return true;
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
static_assert(detail::catalogue::allDistinct(Scales, [](const ScaleRow& r) { return r.name; }));
static_assert(detail::catalogue::allDistinct(Scales, [](const ScaleRow& r) { return r.prefix; }));
static_assert(detail::catalogue::allDistinct(Tonics, [](std::string_view t) { return t; }));
static_assert(detail::catalogue::prefixesAreLetters());
static_assert(detail::catalogue::tonicsWellFormed());
static_assert(!scaleIndex(ScalePrompt) && !scaleIndex(TonicPrompt));
static_assert(!tonicIndex(ScalePrompt) && !tonicIndex(TonicPrompt));
// Also proves that every name fits the builder's buffer: an overflow stops the compiler here.
static_assert(detail::catalogue::allPictureNamesDistinct());

// The picture file of scale row `scale` in key `tonic`, a bare name such as "MinorCSharp.bmp".
// Both indices must be below ScaleCount and TonicCount; others throw std::out_of_range.
std::string pictureFileName(std::size_t scale, std::size_t tonic);

// The picture file for the texts the two pickers hold (possibly typed by the user), or none
// when either text is not exactly a name of its own table. The scale text is looked up among
// the scale names only, the tonic text among the tonics only.
std::optional<std::string> PictureFileFor(std::string_view scaleText, std::string_view tonicText);

} // namespace plektaro
