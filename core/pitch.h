#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace plektaro {

// Pitches as the program counts them: equal temperament with A4 = 440 Hz, notes as MIDI numbers
// (middle C, C4, is 60; the low E string, E2, is 40) and pitch classes 0 = C .. 11 = B.

inline constexpr int SemitonesPerOctave = 12;
inline constexpr int LettersPerOctave = 7;
inline constexpr int ConcertAMidiNote = 69; // A4
inline constexpr double ConcertAHz = 440.0;

using MidiNote = int;

// The natural notes' letters and their pitch classes, C first. The same numbers are the
// semitones of the major scale's degrees above its tonic.
inline constexpr std::string_view NoteLetters = "CDEFGAB";
inline constexpr std::array<int, LettersPerOctave> NaturalPitchClasses{0, 2, 4, 5, 7, 9, 11};

// `value` brought into 0..modulus-1, for negative values too.
constexpr int wrapped(int value, int modulus) {
    const int r = value % modulus;
    return r < 0 ? r + modulus : r;
}

constexpr int pitchClassOf(MidiNote note) {
    return wrapped(note, SemitonesPerOctave);
}

// The pitch class of a note name: a letter C..B, optionally followed by '#' or 'b'; -1 when the
// text is anything else.
constexpr int pitchClassOf(std::string_view name) {
    if (name.empty() || name.size() > 2 || (name.size() == 2 && name[1] != '#' && name[1] != 'b'))
        return -1;
    const std::size_t letter = NoteLetters.find(name[0]);
    if (letter == std::string_view::npos)
        return -1;
    const int alteration = name.size() == 1 ? 0 : (name[1] == '#' ? 1 : -1);
    return wrapped(NaturalPitchClasses[letter] + alteration, SemitonesPerOctave);
}

// The MIDI note of a pitch class in an octave of scientific pitch notation (C4 = 60).
constexpr MidiNote midiNoteOf(int pitchClass, int octave) {
    return (octave + 1) * SemitonesPerOctave + pitchClass;
}

// The note's fundamental in Hz.
double frequencyOf(MidiNote note);

static_assert(pitchClassOf("C") == 0 && pitchClassOf("B") == 11 && pitchClassOf("Bb") == 10 &&
              pitchClassOf("Cb") == 11 && pitchClassOf("F#") == 6);
static_assert(pitchClassOf("H") == -1 && pitchClassOf("") == -1 && pitchClassOf("C##") == -1 &&
              pitchClassOf("c") == -1 && pitchClassOf("Cx") == -1);
static_assert(midiNoteOf(pitchClassOf("E"), 2) == 40 && midiNoteOf(pitchClassOf("A"), 4) == 69);

} // namespace plektaro
