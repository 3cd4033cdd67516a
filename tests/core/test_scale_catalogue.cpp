/*
 * Checks the scale tables from two sides: the picture file named for a scale and tonic, and the
 * notes played for the same pair. Text lookups give an index or nothing, and the index-based
 * functions build the name or the run and throw when an index is out of range. Hand-written rows
 * fix known answers, and sweeps over all pairs then check rules that hold for any row.
 */
#include <plektaro/core/scale_catalogue.h>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plektaro {
namespace {

// The two texts exactly as the tables name them, with the file they lead to; the file's prefix may
// differ from the scale's name.
struct PictureCase {
    std::string_view scale;
    std::string_view tonic;
    std::string_view file;
};

// Hand-written answers: each kind of prefix, natural and sharp tonics, and the short prefixes
// that must stay apart.
// clang-format off
constexpr PictureCase KnownPictures[] = {
    {"Aeolian/Minor",    "C",  "MinorC.bmp"       },
    {"Aeolian/Minor",    "C#", "MinorCSharp.bmp"  },
    {"Ionian/Major",     "G#", "MajorGSharp.bmp"  },
    {"Phrygian",         "F#", "FrigianFSharp.bmp"},
    {"Phrygian",         "C",  "FrigianC.bmp"     },
    {"Myxolydian",       "B",  "MyxoB.bmp"        },
    {"Myxolydian",       "D",  "MyxoD.bmp"        },
    {"Blues(Minor)",     "D#", "BlueDSharp.bmp"   },
    {"Blues(Minor)",     "E",  "BlueE.bmp"        },
    {"Arpeggio Minor",   "A",  "AMA.bmp"          },
    {"Arpeggio Minor",   "A#", "AMASharp.bmp"     },
    {"Arpeggio Major",   "A",  "AA.bmp"           },
    {"Arpeggio Major",   "A#", "AASharp.bmp"      },
    {"Major Pentatonic", "G",  "PG.bmp"           },
    {"Minor Pentatonic", "G#", "MPGSharp.bmp"     },
    {"Spanish",          "B",  "SB.bmp"           },
    {"Arpeggio Minor",   "C",  "AMC.bmp"          },
    {"Arpeggio Major",   "C",  "AC.bmp"           },
    {"Minor Pentatonic", "C",  "MPC.bmp"          },
    {"Major Pentatonic", "C",  "PC.bmp"           },
    {"Dorian",           "F",  "DorianF.bmp"      },
    {"Lydian",           "A#", "LydianASharp.bmp" },
};
// clang-format on

TEST(PictureFileFor, GivesTheKnownFileForEachKindOfPair) {
    for (const PictureCase& c : KnownPictures) {
        SCOPED_TRACE(std::string(c.scale) + " / " + std::string(c.tonic));
        const auto file = pictureFileFor(c.scale, c.tonic);
        // The optional is dereferenced next, so an empty one has to stop the test.
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(*file, c.file);
    }
}

// Both texts are given as they would be chosen, and why labels the row, since several differ by no
// more than a blank or a NUL.
struct MissCase {
    const char* why;
    std::string_view scale;
    std::string_view tonic;
};

// A name followed by a NUL: a comparison that stops at NUL would call these hits.
constexpr std::string_view TonicWithNul{"C\0", 2};
// The length is given, 6 letters plus the NUL; a view made from the literal alone would end before
// the NUL and be a plain hit.
constexpr std::string_view ScaleWithNul{"Dorian\0", 7};

// Each text is otherwise a hit, so a miss can only come from the text under test.
// clang-format off
const MissCase Misses[] = {
    {"scale prompt",                     ScalePrompt,      "C"         },
    {"tonic prompt",                     "Dorian",         TonicPrompt },
    {"both prompts",                     ScalePrompt,      TonicPrompt },
    {"lower-case tonic",                 "Dorian",         "c"         },
    {"lower-case sharp tonic",           "Dorian",         "c#"        },
    {"lower-case scale",                 "dorian",         "C"         },
    {"upper-case scale",                 "DORIAN",         "C"         },
    {"scale with lower-case word",       "Arpeggio minor", "C"         },
    {"leading space in tonic",           "Dorian",         " C"        },
    {"trailing space in tonic",          "Dorian",         "C "        },
    {"leading space in scale",           " Dorian",        "C"         },
    {"trailing space in scale",          "Dorian ",        "C"         },
    {"flat tonic",                       "Dorian",         "Bb"        },
    {"flat tonic Db",                    "Dorian",         "Db"        },
    {"double sharp",                     "Dorian",         "C##"       },
    {"sharp without letter",             "Dorian",         "#"         },
    {"sharp of a sharpless letter",      "Dorian",         "E#"        },
    {"letter outside the scale",         "Dorian",         "H"         },
    {"texts swapped between the tables", "C",              "Dorian"    },
    {"tonic in both places",             "C",              "C"         },
    {"scale in both places",             "Dorian",         "Dorian"    },
    {"file prefix instead of a name",    "Frigian",        "C"         },
    {"short prefix instead of a name",   "MP",             "C"         },
    {"start of a name",                  "Aeolian",        "C"         },
    {"one half of a double name",        "Minor",          "C"         },
    {"start of a name with a space",     "Arpeggio",       "C"         },
    {"name with text after it",          "Spanish Minor",  "C"         },
    {"empty scale",                      "",               "C"         },
    {"empty tonic",                      "Dorian",         ""          },
    {"both empty",                       "",               ""          },
    {"trailing NUL in tonic",            "Dorian",         TonicWithNul},
    {"trailing NUL in scale",            ScaleWithNul,     "C"         },
};
// clang-format on

TEST(PictureFileFor, GivesNoneUnlessEachTextIsExactlyANameOfItsOwnTable) {
    for (const MissCase& c : Misses) {
        SCOPED_TRACE(c.why);
        // A miss is an empty optional, not an empty file name and not an exception.
        EXPECT_EQ(pictureFileFor(c.scale, c.tonic), std::nullopt);
    }
}

TEST(PictureFileFor, AnswersEveryTablePairWithTheNameBuiltFromItsRows) {
    for (std::size_t s = 0; s < ScaleCount; ++s) {
        for (std::size_t t = 0; t < TonicCount; ++t) {
            SCOPED_TRACE(std::string(Scales[s].name) + " / " + std::string(Tonics[t]));
            // Looking a row's name up must lead back to that same row, which also fails if two
            // rows share a name. The last check ties the lookup by text to the builder by index.
            EXPECT_EQ(scaleIndex(Scales[s].name), s);
            EXPECT_EQ(tonicIndex(Tonics[t]), t);
            EXPECT_EQ(pictureFileFor(Scales[s].name, Tonics[t]), pictureFileName(s, t));
        }
    }
}

// A bare ASCII name that any file system accepts: letters, then ".bmp".
bool isPlainLettersThenExtension(std::string_view name) {
    // A length of 4 would be the extension alone, with no letters before it.
    if (!name.ends_with(".bmp") || name.size() == 4)
        return false;
    name.remove_suffix(4);
    // Explicit ranges keep the test to ASCII whatever the locale.
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

TEST(PictureFileName, GivesOneDistinctPlainNamePerPair) {
    // Collects the names; a pair that repeats an earlier name leaves the set smaller than the
    // number of pairs.
    std::set<std::string> seen;
    for (std::size_t s = 0; s < ScaleCount; ++s) {
        for (std::size_t t = 0; t < TonicCount; ++t) {
            const std::string name = pictureFileName(s, t);
            SCOPED_TRACE(name);
            EXPECT_TRUE(isPlainLettersThenExtension(name)) << "no spaces, slashes or other marks";
            EXPECT_TRUE(name.starts_with(Scales[s].prefix));
            // The sharp sign is written out as a word, and the word must appear for sharp tonics
            // only: C# gives MinorCSharp.bmp, C gives MinorC.bmp.
            EXPECT_EQ(name.find("Sharp") != std::string::npos, Tonics[t].ends_with('#'));
            // The files spell this mode Frigian, so the prefix must not be replaced by the scale's
            // displayed name.
            EXPECT_FALSE(name.starts_with("Phrygian"));
            seen.insert(name);
        }
    }
    // Short prefixes could run into the tonic's letter, as AM with A and A with A nearly do; the
    // count shows that no two pairs end up sharing a file.
    EXPECT_EQ(seen.size(), ScaleCount * TonicCount);
    EXPECT_TRUE(seen.contains("MinorC.bmp")) << "first pair";
    EXPECT_TRUE(seen.contains("SB.bmp")) << "last pair";
}

TEST(PictureFileName, RejectsIndicesOutsideTheTables) {
    // The count is the first index past the end. The other index is a valid 0 each time, so the
    // exception can only come from the one under test.
    EXPECT_THROW(pictureFileName(ScaleCount, 0), std::out_of_range);
    EXPECT_THROW(pictureFileName(0, TonicCount), std::out_of_range);
}

// ---- Scale runs --------------------------------------------------------------------------------

std::size_t scaleNamed(std::string_view name) {
    const auto index = scaleIndex(name);
    // Tests for an absent value, not for zero: index 0 is a real row.
    if (!index)
        throw std::out_of_range("no scale " + std::string(name));
    return *index;
}

std::size_t tonicNamed(std::string_view name) {
    const auto index = tonicIndex(name);
    if (!index)
        throw std::out_of_range("no tonic " + std::string(name));
    return *index;
}

// The notes hold the whole run, up and down, with the top note written once.
struct RunCase {
    std::string_view scale;
    std::string_view tonic;
    std::vector<MidiNote> notes;
};

// Hand-written: the seven-note modes, the blues with its flat fifth beside the fifth, an
// arpeggio's leaps, a sharp tonic, and the highest tonic, B, whose run reaches B4.
// clang-format off
const RunCase KnownRuns[] = {
    {"Dorian",         "E",  {52, 54, 55, 57, 59, 61, 62, 64, 62, 61, 59, 57, 55, 54, 52}},
    {"Aeolian/Minor",  "C",  {48, 50, 51, 53, 55, 56, 58, 60, 58, 56, 55, 53, 51, 50, 48}},
    {"Blues(Minor)",   "A",  {57, 60, 62, 63, 64, 67, 69, 67, 64, 63, 62, 60, 57}},
    {"Arpeggio Minor", "A",  {57, 60, 64, 69, 64, 60, 57}},
    {"Arpeggio Major", "C#", {49, 53, 56, 61, 56, 53, 49}},
    {"Spanish",        "E",  {52, 53, 56, 57, 59, 60, 62, 64, 62, 60, 59, 57, 56, 53, 52}},
    {"Ionian/Major",   "B",  {59, 61, 63, 64, 66, 68, 70, 71, 70, 68, 66, 64, 63, 61, 59}},
};
// clang-format on

TEST(ScaleRun, PlaysTheKnownNotesUpAnOctaveAndBack) {
    for (const RunCase& c : KnownRuns) {
        SCOPED_TRACE(std::string(c.scale) + " in " + std::string(c.tonic));
        // Arpeggio Major in C#, for example, starts at 49 and adds 4, 7 and 12 for 53, 56 and 61,
        // then returns through 56 and 53 to 49.
        EXPECT_EQ(scaleRun(scaleNamed(c.scale), tonicNamed(c.tonic)), c.notes);
    }
}

// Whatever the scale and key: the tonic between C3 and B3, 2n + 1 notes for an n-note formula,
// rising strictly to the octave above the tonic and falling back by the same notes.
TEST(ScaleRun, EveryRunRisesAnOctaveFromTheThirdOctaveAndMirrorsItself) {
    for (std::size_t s = 0; s < ScaleCount; ++s) {
        for (std::size_t t = 0; t < TonicCount; ++t) {
            SCOPED_TRACE(std::string(Scales[s].name) + " in " + std::string(Tonics[t]));
            const std::vector<MidiNote> run = scaleRun(s, t);
            // The n formula notes go up, the octave tonic follows, and n notes come back: seven
            // notes make 15, three make 7. ASSERT, because the run is indexed from here on.
            ASSERT_EQ(run.size(), 2 * parseFormula(Scales[s].formula).size + 1);
            // The length is odd, so halving it gives the middle, the octave tonic: 15 / 2 = 7,
            // with seven notes on each side.
            const std::size_t top = run.size() / 2;
            EXPECT_GE(run.front(), 48);
            EXPECT_LE(run.front(), 59);
            // The bounds above fix only the octave; this makes the first note the right tonic
            // within it.
            EXPECT_EQ(pitchClassOf(run.front()), pitchClassOf(Tonics[t]));
            EXPECT_EQ(run[top], run.front() + 12);
            // Ends before top so that i + 1 reaches the top note but not the way down.
            for (std::size_t i = 0; i < top; ++i)
                EXPECT_LT(run[i], run[i + 1]) << "rising at " << i;
            // Index i is paired with the one equally far from the end, so the descent must repeat
            // the ascent's notes and not use others.
            for (std::size_t i = 0; i < run.size(); ++i)
                EXPECT_EQ(run[i], run[run.size() - 1 - i]) << "mirrored at " << i;
        }
    }
}

TEST(ScaleRun, RejectsIndicesOutsideTheTables) {
    EXPECT_THROW(scaleRun(ScaleCount, 0), std::out_of_range);
    EXPECT_THROW(scaleRun(0, TonicCount), std::out_of_range);
}

} // namespace
} // namespace plektaro
