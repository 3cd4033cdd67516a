/*
 * Checks the tables that assign a sound player to each string of each tuning, and the notes,
 * frequencies, file names and menu captions that go with them. Most tests walk the grid of tunings
 * and strings through soundFor and compare the result with a second source, such as openStringOf,
 * the Standard tuning or a list written out here. That way a wrong cell in one table shows up as a
 * disagreement with another.
 */
#include <plektaro/core/tunings.h>

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

namespace plektaro {
namespace {

// Labels a failure inside the loops with the tuning's caption and the string number; the overload
// below labels one with the player's instance name.
std::string traceOf(TuningId tuning, StringIndex string) {
    return std::string(rowOf(tuning).panelCaption) + " string " + std::to_string(string);
}

std::string traceOf(StringSound sound) {
    return std::string(rowOf(sound).instance);
}

// The loops below cover just the tunings listed here, so a new TuningId stays untested by them
// until it is added.
constexpr TuningId AllTunings[] = {TuningId::Standard, TuningId::DropD, TuningId::DADGAD};

TEST(SoundFor, TheMiddleStringsPlayTheSamePlayerInEveryTuning) {
    for (StringIndex string : {2, 3, 4}) {
        SCOPED_TRACE(string);
        EXPECT_EQ(soundFor(TuningId::DropD, string), soundFor(TuningId::Standard, string));
        EXPECT_EQ(soundFor(TuningId::DADGAD, string), soundFor(TuningId::Standard, string));
    }
}

TEST(SoundFor, DropDDiffersFromStandardOnlyOnTheLowString) {
    EXPECT_NE(soundFor(TuningId::DropD, 1), soundFor(TuningId::Standard, 1));
    for (StringIndex string : {5, 6}) {
        SCOPED_TRACE(string);
        EXPECT_EQ(soundFor(TuningId::DropD, string), soundFor(TuningId::Standard, string));
        // DADGAD plays HighA and HighD on these strings where Standard plays B and HighE.
        EXPECT_NE(soundFor(TuningId::DADGAD, string), soundFor(TuningId::Standard, string));
    }
}

TEST(SoundFor, DropDAndDadgadShareTheLowDPlayer) {
    // Names the player itself, since comparing the two tunings with each other would also pass if
    // both used the same wrong one.
    EXPECT_EQ(soundFor(TuningId::DropD, 1), StringSound::LowD);
    EXPECT_EQ(soundFor(TuningId::DADGAD, 1), StringSound::LowD);
}

// Which tunings each player serves, as the sharing rules state it.
TEST(SoundFor, EveryPlayerServesExactlyTheTuningsThatShareIt) {
    using T = TuningId;
    const std::set<T> all{T::Standard, T::DropD, T::DADGAD};
    const std::map<StringSound, std::set<T>> expected{
        {StringSound::LowE,  {T::Standard}          },
        {StringSound::A,     all                    },
        {StringSound::D,     all                    },
        {StringSound::G,     all                    },
        {StringSound::B,     {T::Standard, T::DropD}},
        {StringSound::HighE, {T::Standard, T::DropD}},
        {StringSound::LowD,  {T::DropD, T::DADGAD}  },
        {StringSound::HighA, {T::DADGAD}            },
        {StringSound::HighD, {T::DADGAD}            },
    };
    // Turns soundFor round: the 18 cells of three tunings by six strings are gathered under the
    // player they name.
    std::map<StringSound, std::set<T>> served;
    std::map<StringSound, std::set<StringIndex>> strings;
    for (TuningId tuning : AllTunings) {
        for (StringIndex string = FirstString; string <= LastString; ++string) {
            served[soundFor(tuning, string)].insert(tuning);
            strings[soundFor(tuning, string)].insert(string);
        }
    }
    // Map equality works both ways: an unused player, an unexpected one, and a tuning too many or
    // too few all fail.
    EXPECT_EQ(served, expected);
    // LowD, for instance, serves two tunings but is string 1 in both.
    for (const auto& [sound, on] : strings)
        EXPECT_EQ(on.size(), 1u) << traceOf(sound) << " is a sound of one string only";
}

TEST(SoundFor, AStringWithTheSameNoteInTwoTuningsUsesTheSamePlayer) {
    for (TuningId a : AllTunings) {
        for (TuningId b : AllTunings) {
            for (StringIndex string = FirstString; string <= LastString; ++string) {
                SCOPED_TRACE(traceOf(a, string) + " vs " + traceOf(b, string));
                // Compares two yes-or-no answers, so it fails both when equal notes use different
                // players and when different notes share one. For string 1 of Standard and Drop D
                // both answers are no, which passes.
                EXPECT_EQ(openStringOf(a, string) == openStringOf(b, string),
                          soundFor(a, string) == soundFor(b, string));
            }
        }
    }
}

TEST(SoundFor, EveryCellPlaysTheOpenStringsNote) {
    for (TuningId tuning : AllTunings) {
        for (StringIndex string = FirstString; string <= LastString; ++string) {
            SCOPED_TRACE(traceOf(tuning, string));
            // Ties the note stored with the sound to the note stored with the tuning.
            EXPECT_EQ(rowOf(soundFor(tuning, string)).note, openStringOf(tuning, string));
        }
    }
}

// Catches a sound recorded in the wrong octave: pitch rises string by string, and a retuned
// string sits a whole tone below its standard note.
TEST(SoundFor, PitchRisesAcrossTheStringsAndRetunedStringsDropAWholeTone) {
    constexpr int WholeTone = 2;
    for (TuningId tuning : AllTunings) {
        for (StringIndex string = FirstString; string <= LastString; ++string) {
            SCOPED_TRACE(traceOf(tuning, string));
            const StringSound sound = soundFor(tuning, string);
            // String 1 has no lower neighbour, and soundFor would throw for string 0.
            if (string > FirstString) {
                EXPECT_GT(frequencyOf(sound), frequencyOf(soundFor(tuning, string - 1)));
            }
            // In semitones: LowE is 40 and LowD 38, giving 2. A HighA noted an octave too low
            // would give 59 - 45 = 14 and fail.
            const int belowStandard =
                midiNoteOf(soundFor(TuningId::Standard, string)) - midiNoteOf(sound);
            EXPECT_TRUE(belowStandard == 0 || belowStandard == WholeTone) << belowStandard;
        }
    }
}

TEST(SoundFor, RejectsStringsOutsideOneToSix) {
    // The nearest values on either side of the range, and a negative one.
    for (StringIndex string : {0, 7, -1}) {
        SCOPED_TRACE(string);
        EXPECT_THROW(soundFor(TuningId::Standard, string), std::out_of_range);
        EXPECT_THROW(openStringOf(TuningId::DADGAD, string), std::out_of_range);
    }
}

// From A at 440 Hz, the open A string two octaves down is 110 Hz, and LowE five semitones below
// that is 110 * 2^(-5/12) = 82.4069 Hz. The tolerance allows for the rounding of the listed
// values.
TEST(FrequencyOf, GivesEqualTemperedPitchesFromConcertA) {
    struct Case {
        StringSound sound;
        double hz;
    };
    // clang-format off
    const Case cases[] = {
        {StringSound::LowE,  82.4069},
        {StringSound::A,     110.0  },
        {StringSound::D,     146.832},
        {StringSound::G,     195.998},
        {StringSound::B,     246.942},
        {StringSound::HighE, 329.628},
        {StringSound::LowD,  73.4162},
        {StringSound::HighA, 220.0  },
        {StringSound::HighD, 293.665},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_NEAR(frequencyOf(c.sound), c.hz, 1e-3) << traceOf(c.sound);
}

// The files lie side by side in one folder, which may be on a case-insensitive file system.
TEST(StringSounds, FileNamesAreBareAndDistinctEvenIgnoringCase) {
    // Names that differ only in case fold to one entry, which makes the set smaller than the
    // table.
    std::set<std::string> folded;
    for (const StringSoundRow& row : StringSounds) {
        SCOPED_TRACE(std::string(row.file));
        EXPECT_TRUE(row.file.ends_with(".wav"));
        // Rules out folder separators, a drive colon and spaces, so the name can be joined to a
        // folder as it stands.
        EXPECT_EQ(row.file.find_first_of("/\\: "), std::string_view::npos);
        std::string lower;
        for (char c : row.file)
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        folded.insert(lower);
    }
    EXPECT_EQ(folded.size(), StringSounds.size());
}

TEST(Tunings, MenuAccessKeysAreDistinct) {
    std::set<char> keys;
    for (const TuningRow& row : Tunings) {
        const std::size_t mark = row.menuCaption.find('&');
        ASSERT_LT(mark + 1, row.menuCaption.size()) << row.menuCaption;
        // The character after the '&' is the access key; it is folded so that 'D' and 'd' count as
        // the same key.
        keys.insert(
            static_cast<char>(std::tolower(static_cast<unsigned char>(row.menuCaption[mark + 1]))));
    }
    EXPECT_EQ(keys.size(), Tunings.size());
}

} // namespace
} // namespace plektaro
