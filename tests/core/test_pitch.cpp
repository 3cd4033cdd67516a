/*
 * Pins the pitch arithmetic: note numbers and names to pitch classes, a class and octave to a MIDI
 * note, and a note to its frequency. Names are parsed strictly, with -1 for anything that is no
 * note. The octave tests feed parsed classes into midiNoteOf, so they depend on the parser as
 * well.
 */
#include <plektaro/core/pitch.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

namespace plektaro {
namespace {

// The remainder operator alone would give -1 for note -1, where class 11 is wanted; -13 must land
// there too.
TEST(PitchClassOf, WrapsEveryNoteIntoTheOctaveNegativeOnesToo) {
    struct Case {
        MidiNote note;
        int pitchClass;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0}, {11, 11}, {12, 0}, {59, 11}, {60, 0}, {127, 7},
        {-1, 11}, {-12, 0}, {-13, 11}, // below MIDI's range, still a class
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(pitchClassOf(c.note), c.pitchClass);
    }
}

// The accidental is applied before wrapping: Cb is 0 - 1 and becomes 11, B# is 11 + 1 and becomes
// 0.
TEST(PitchClassOf, ReadsSharpsAndFlatsAcrossTheOctaveBoundary) {
    struct Case {
        std::string_view name;
        int pitchClass;
    };
    // clang-format off
    const Case cases[] = {
        {"C",  0 }, {"C#", 1 }, {"Db", 1 }, {"D#", 3 }, {"Eb", 3 }, {"E",  4 }, {"F", 5},
        {"F#", 6 }, {"Gb", 6 }, {"G#", 8 }, {"Ab", 8 }, {"A",  9 }, {"A#", 10}, {"Bb", 10},
        {"B",  11},
        // Enharmonic spellings that cross a natural semitone or the octave.
        {"Cb", 11}, {"B#", 0 }, {"E#", 5 }, {"Fb", 4 },
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(pitchClassOf(c.name), c.pitchClass);
    }
}

// A name is one capital letter and at most one ASCII accidental, with nothing before or after it.
TEST(PitchClassOf, AnyOtherTextIsNoNote) {
    for (std::string_view text : {"", "H", "c", "e", "b", "bb", "#", "C##", "Cbb", "C#b", "Cx",
                                  " C", "C ", "C#m", "C\xE2\x99\xAF"}) { // the last: C and a ♯
        // The quotes make blanks and the empty text visible in a failure.
        SCOPED_TRACE(::testing::Message() << '"' << text << '"');
        EXPECT_EQ(pitchClassOf(text), -1);
    }
}

TEST(MidiNoteOf, OctavesChangeAtCSoBIsBelowTheCOfItsOwnNumber) {
    struct Case {
        std::string_view name;
        int octave;
        MidiNote note;
    };
    // clang-format off
    const Case cases[] = {
        {"C", 4,  60 }, {"B", 3, 59}, {"C", 3, 48}, {"A", 4, 69}, {"E", 2, 40},
        {"C", -1, 0  }, {"B", -1, 11}, {"G", 9, 127}, {"C#", 3, 49}, {"Bb", 3, 58},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + std::to_string(c.octave));
        // The note is (octave + 1) * 12 + class: B3 is 48 + 11 = 59, and octave -1 starts at 0.
        EXPECT_EQ(midiNoteOf(pitchClassOf(c.name), c.octave), c.note);
    }
}

TEST(FrequencyOf, IsEqualTemperedFromConcertAOverTheWholeMidiRange) {
    struct Case {
        MidiNote note;
        double hz;
    };
    // clang-format off
    const Case cases[] = {
        {69, 440.0}, {57, 220.0}, {81, 880.0}, {60, 261.6255653}, {40, 82.40688923},
        {0, 8.175798916}, {127, 12543.85395},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // The tolerance is relative, since the values run from about 8 Hz to over 12 kHz.
        EXPECT_NEAR(frequencyOf(c.note), c.hz, c.hz * 1e-8);
    }
    EXPECT_EQ(frequencyOf(ConcertAMidiNote), ConcertAHz); // exactly, not merely near
    // Stops at 126 because each step also asks for the next note. The ratio is held to a far
    // tighter bound than the listed values.
    for (MidiNote note = 0; note < 127; ++note)
        EXPECT_NEAR(frequencyOf(note + 1) / frequencyOf(note), std::exp2(1.0 / 12.0), 1e-12)
            << "from " << note;
}

} // namespace
} // namespace plektaro
