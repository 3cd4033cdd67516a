#pragma once

#include <plektaro/core/pitch.h>
#include <plektaro/core/table_checks.h>
#include <plektaro/core/units.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace plektaro {

// The tuner's three tunings, in the order of its Tunings menu. Standard is checked at start.
enum class TuningId { Standard, DropD, DADGAD };
inline constexpr std::size_t TuningCount = 3;
constexpr std::size_t indexOf(TuningId id) {
    return static_cast<std::size_t>(id);
}

// The nine reference sounds, named by the note each holds; each is one sound player instance
// holding one WAV file (StringSounds gives both names).
enum class StringSound {
    LowE,  // E2, string 1 in Standard
    A,     // A2, string 2
    D,     // D3, string 3
    G,     // G3, string 4
    B,     // B3, string 5 in Standard and Drop D
    HighE, // E4, string 6 in Standard and Drop D
    LowD,  // D2, string 1 in Drop D and DADGAD
    HighA, // A3, string 5 in DADGAD
    HighD, // D4, string 6 in DADGAD
};
inline constexpr std::size_t StringSoundCount = 9;
constexpr std::size_t indexOf(StringSound sound) {
    return static_cast<std::size_t>(sound);
}

struct TuningRow {
    TuningId id;
    std::string_view panelCaption;
    std::string_view menuCaption; // "&" marks the access key
    // Note name of each open string, string 1 (the lowest) first.
    std::array<std::string_view, StringCount> openStrings;
};

// clang-format off
inline constexpr std::array<TuningRow, TuningCount> Tunings{{
    {TuningId::Standard, "Standard", "&Standard", {"E", "A", "D", "G", "B", "E"}},
    {TuningId::DropD,    "Drop D",   "&Drop D",   {"D", "A", "D", "G", "B", "E"}},
    {TuningId::DADGAD,   "DADGAD",   "DAD&GAD",   {"D", "A", "D", "G", "A", "D"}},
}};
// clang-format on

struct StringSoundRow {
    StringSound sound;
    std::string_view instance; // the sound player instance's name
    std::string_view file;     // bare WAV file name, opened from the working directory as written
    std::string_view note;     // the recorded note's name, as in a tuning's openStrings
    int octave;                // scientific pitch notation: middle C is C4, the low E string E2
};

// clang-format off
inline constexpr std::array<StringSoundRow, StringSoundCount> StringSounds{{
    {StringSound::LowE,  "MediaPlayer1", "ook.wav",     "E", 2},
    {StringSound::A,     "MediaPlayer2", "A.wav",       "A", 2},
    {StringSound::D,     "MediaPlayer3", "d.wav",       "D", 3},
    {StringSound::G,     "MediaPlayer4", "g.wav",       "G", 3},
    {StringSound::B,     "MediaPlayer5", "b.wav",       "B", 3},
    {StringSound::HighE, "MediaPlayer6", "hie.wav",     "E", 4},
    {StringSound::LowD,  "MediaPlayer7", "dropd.wav",   "D", 2},
    {StringSound::HighA, "MediaPlayer8", "dadgada.wav", "A", 3},
    {StringSound::HighD, "MediaPlayer9", "dadgadd.wav", "D", 4},
}};
// clang-format on

// The sound each string plays in each tuning; `sounds` is in TuningId order.
struct TuningTableRow {
    StringIndex string;
    std::array<StringSound, TuningCount> sounds;
};

// clang-format off
inline constexpr std::array<TuningTableRow, StringCount> TuningTable{{
    //   Standard            DropD               DADGAD
    {1, {StringSound::LowE,  StringSound::LowD,  StringSound::LowD}},
    {2, {StringSound::A,     StringSound::A,     StringSound::A}},
    {3, {StringSound::D,     StringSound::D,     StringSound::D}},
    {4, {StringSound::G,     StringSound::G,     StringSound::G}},
    {5, {StringSound::B,     StringSound::B,     StringSound::HighA}},
    {6, {StringSound::HighE, StringSound::HighE, StringSound::HighD}},
}};
// clang-format on

constexpr const TuningRow& rowOf(TuningId id) {
    return Tunings[indexOf(id)];
}
constexpr const StringSoundRow& rowOf(StringSound sound) {
    return StringSounds[indexOf(sound)];
}

// The sound that string `string` (1 = low E .. 6 = high E) plays in `tuning`. A string outside
// 1..6 throws std::out_of_range.
constexpr StringSound soundFor(TuningId tuning, StringIndex string) {
    return TuningTable.at(slotOf(string)).sounds[indexOf(tuning)];
}

// The open-string note name of `string` (1..6) in `tuning`; outside 1..6 throws
// std::out_of_range.
constexpr std::string_view openStringOf(TuningId tuning, StringIndex string) {
    return rowOf(tuning).openStrings.at(slotOf(string));
}

// The MIDI note number of the recorded note: E2 is 40, A4 is 69.
constexpr MidiNote midiNoteOf(StringSound sound) {
    const StringSoundRow& row = rowOf(sound);
    return midiNoteOf(pitchClassOf(row.note), row.octave);
}

// The recorded note's pitch in Hz, equal temperament with A4 = 440 Hz.
inline double frequencyOf(StringSound sound) {
    return frequencyOf(midiNoteOf(sound));
}

// The note string `string` (1..6) sounds open in `tuning`: the note of its reference sound.
constexpr MidiNote openStringNote(TuningId tuning, StringIndex string) {
    return midiNoteOf(soundFor(tuning, string));
}

namespace detail::tuning {

constexpr bool tuningsInEnumOrder() {
    for (std::size_t i = 0; i < Tunings.size(); ++i)
        if (indexOf(Tunings[i].id) != i)
            return false;
    return true;
}

// The menu caption is the panel caption with one access-key mark added.
constexpr bool menuCaptionsMarkPanelCaptions() {
    return std::all_of(Tunings.begin(), Tunings.end(), [](const TuningRow& r) {
        const std::size_t mark = r.menuCaption.find('&');
        return mark != std::string_view::npos &&
               r.menuCaption.size() == r.panelCaption.size() + 1 &&
               r.menuCaption.substr(0, mark) == r.panelCaption.substr(0, mark) &&
               r.menuCaption.substr(mark + 1) == r.panelCaption.substr(mark);
    });
}

constexpr bool openStringsWellFormed() {
    return std::all_of(Tunings.begin(), Tunings.end(), [](const TuningRow& r) {
        return std::all_of(r.openStrings.begin(), r.openStrings.end(),
                           [](std::string_view n) { return pitchClassOf(n) >= 0; });
    });
}

// Rows in enum order, instance n named "MediaPlayer<n>" (n = 1..9), notes well formed.
constexpr bool stringSoundsWellFormed() {
    constexpr std::string_view stem = "MediaPlayer";
    for (std::size_t i = 0; i < StringSounds.size(); ++i) {
        const StringSoundRow& r = StringSounds[i];
        if (indexOf(r.sound) != i || pitchClassOf(r.note) < 0 || r.file.empty())
            return false;
        if (r.instance.size() != stem.size() + 1 || !r.instance.starts_with(stem) ||
            r.instance.back() != static_cast<char>('1' + i))
            return false;
    }
    return true;
}

constexpr bool tuningTableRowsInStringOrder() {
    for (std::size_t i = 0; i < TuningTable.size(); ++i)
        if (TuningTable[i].string != FirstString + static_cast<StringIndex>(i))
            return false;
    return true;
}

} // namespace detail::tuning

static_assert(detail::tuning::tuningsInEnumOrder());
static_assert(detail::tuning::menuCaptionsMarkPanelCaptions());
static_assert(detail::tuning::openStringsWellFormed());
static_assert(detail::tuning::stringSoundsWellFormed());
static_assert(allDistinct(StringSounds, [](const StringSoundRow& r) { return r.file; }));
static_assert(detail::tuning::tuningTableRowsInStringOrder());
// Each sound holds the note it is named for.
static_assert(midiNoteOf(StringSound::LowE) == 40 && midiNoteOf(StringSound::A) == 45 &&
              midiNoteOf(StringSound::D) == 50 && midiNoteOf(StringSound::G) == 55 &&
              midiNoteOf(StringSound::B) == 59 && midiNoteOf(StringSound::HighE) == 64 &&
              midiNoteOf(StringSound::LowD) == 38 && midiNoteOf(StringSound::HighA) == 57 &&
              midiNoteOf(StringSound::HighD) == 62);
static_assert(openStringNote(TuningId::Standard, FirstString) == 40 &&
              openStringNote(TuningId::Standard, LastString) == 64 &&
              openStringNote(TuningId::DropD, FirstString) == 38);

} // namespace plektaro
