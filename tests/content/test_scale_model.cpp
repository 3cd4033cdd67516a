/*
 * Checks scale diagrams against answers worked out separately: where marks lie on the fretboard,
 * how notes are spelled, and which titles and texts come with them. Scale and tonic indices go
 * into diagramFor, and the tests compare the ScaleDiagram it returns. Placement is recomputed from
 * MIDI pitches, while spelling is held against a hand-written table and then against general rules
 * over the full catalogue. The placement test takes its expected notes from parseFormula, so a
 * fault in formula reading can fail both it and the formula tests.
 */
#include <plektaro/tools/content/scale_model.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace plektaro::content {
namespace {

// Joins the names in diagram order with single spaces and plain # and b, so the result compares
// directly with a table entry such as "F G A Bb C D E".
std::string spelledNotes(const ScaleDiagram& diagram) {
    std::string text;
    for (const NoteName& n : diagram.notes) {
        if (!text.empty())
            text += ' ';
        text += noteText(n, AsciiSigns);
    }
    return text;
}

std::string traceOf(std::size_t scale, std::size_t tonic) {
    return std::string(Tonics[tonic]) + " " + std::string(Scales[scale].name);
}

TEST(ScaleDiagram, MarksEveryPlaceOfAScaleNoteAndNothingElseWithRootsOnTheTonic) {
    // Standard tuning, low E first: E2 A2 D3 G3 B3 E4 as MIDI notes.
    constexpr int OpenStrings[StringCount] = {40, 45, 50, 55, 59, 64};
    for (std::size_t scale = 0; scale < ScaleCount; ++scale) {
        const DegreeList degrees = parseFormula(Scales[scale].formula);
        for (std::size_t tonic = 0; tonic < TonicCount; ++tonic) {
            SCOPED_TRACE(traceOf(scale, tonic));
            // The catalogue lists its tonics chromatically from C.
            const int root = static_cast<int>(tonic);
            std::set<int> inScale;
            // Pitches are reduced to 0 to 11, so octaves do not matter: for tonic D (2), a flat
            // third adds 3 and gives 5, which is F.
            for (std::size_t i = 0; i < degrees.size; ++i)
                inScale.insert((root + semitonesOf(degrees.items[i])) % SemitonesPerOctave);

            const ScaleDiagram diagram = diagramFor(scale, tonic);
            EXPECT_EQ(pitchClassOf(diagram.tonic), root);
            // Cursor into the marks. It moves only on a scale note, so the marks must come string
            // by string from FirstString, with frets rising on each string.
            std::size_t next = 0;
            for (StringIndex s = FirstString; s <= LastString; ++s) {
                for (int fret = 0; fret <= LastFretShown; ++fret) {
                    // String 2 at fret 3 gives (45 + 3) % 12 = 0, a C.
                    const int pitch = (OpenStrings[s - FirstString] + fret) % SemitonesPerOctave;
                    if (!inScale.contains(pitch))
                        continue;
                    // Must stop the test when marks run out, because the next line indexes with
                    // the same value.
                    ASSERT_LT(next, diagram.marks.size()) << "string " << s << " fret " << fret;
                    const Mark& mark = diagram.marks[next++];
                    EXPECT_EQ(mark.string, s);
                    EXPECT_EQ(mark.fret, fret);
                    EXPECT_EQ(pitchClassOf(mark.name), pitch);
                    EXPECT_EQ(mark.root, pitch == root);
                }
            }
            // The loop finds missing or misplaced marks; only this count finds extra ones left
            // after the last expected place.
            EXPECT_EQ(next, diagram.marks.size()) << "marks beyond the scale's notes";
        }
    }
}

struct SpellingCase {
    std::string_view scale; // catalogue name
    std::string_view tonic; // catalogue tonic
    std::string_view notes; // as a guitarist writes them, from the tonic up
};

// Hand-written answers: the plain keys, the sharp tonics that are written as flats (and the
// ties that keep their sharp), and each kind of scale that is not a mode.
// clang-format off
constexpr SpellingCase KnownSpellings[] = {
    {"Ionian/Major",     "F",  "F G A Bb C D E"      },
    {"Ionian/Major",     "E",  "E F# G# A B C# D#"   },
    {"Ionian/Major",     "A#", "Bb C D Eb F G A"     },
    {"Ionian/Major",     "C#", "Db Eb F Gb Ab Bb C"  },
    {"Ionian/Major",     "F#", "F# G# A# B C# D# E#" },
    {"Aeolian/Minor",    "D",  "D E F G A Bb C"      },
    {"Aeolian/Minor",    "C#", "C# D# E F# G# A B"   },
    {"Aeolian/Minor",    "D#", "D# E# F# G# A# B C#" },
    {"Aeolian/Minor",    "A#", "Bb C Db Eb F Gb Ab"  },
    {"Dorian",           "E",  "E F# G A B C# D"     },
    {"Phrygian",         "A#", "A# B C# D# E# F# G#" },
    {"Lydian",           "C",  "C D E F# G A B"      },
    {"Lydian",           "G#", "Ab Bb C D Eb F G"    },
    {"Myxolydian",       "A#", "Bb C D Eb F G Ab"    },
    {"Blues(Minor)",     "A",  "A C D Eb E G"        },
    {"Blues(Minor)",     "A#", "Bb Db Eb Fb F Ab"    },
    {"Arpeggio Minor",   "C#", "C# E G#"             },
    {"Arpeggio Major",   "G#", "Ab C Eb"             },
    {"Major Pentatonic", "C#", "Db Eb F Ab Bb"       },
    {"Minor Pentatonic", "C#", "C# E F# G# B"        },
    {"Spanish",          "E",  "E F G# A B C D"      },
    {"Spanish",          "D#", "Eb Fb G Ab Bb Cb Db" },
};
// clang-format on

TEST(Spelling, KnownScalesAreSpelledAsGuitaristsWriteThem) {
    for (const SpellingCase& c : KnownSpellings) {
        SCOPED_TRACE(std::string(c.tonic) + " " + std::string(c.scale));
        const auto scale = scaleIndex(c.scale);
        const auto tonic = tonicIndex(c.tonic);
        // The lookups may find nothing, so this has to come before they are dereferenced. A
        // misspelled table row ends the test here, and later rows do not run.
        ASSERT_TRUE(scale && tonic);
        EXPECT_EQ(spelledNotes(diagramFor(*scale, *tonic)), c.notes);
    }
}

TEST(Spelling, NoScaleNeedsADoubleSharpOrFlatAndSevenNoteScalesUseEachLetterOnce) {
    for (std::size_t scale = 0; scale < ScaleCount; ++scale) {
        for (std::size_t tonic = 0; tonic < TonicCount; ++tonic) {
            SCOPED_TRACE(traceOf(scale, tonic));
            const ScaleDiagram diagram = diagramFor(scale, tonic);
            std::set<int> letters;
            for (const NoteName& n : diagram.notes) {
                // The sign of the alteration tells sharp from flat, so the absolute value holds
                // both to a single step.
                EXPECT_LE(std::abs(n.alteration), 1) << noteText(n, AsciiSigns);
                letters.insert(n.letter);
            }
            // Shorter scales are exempt because they may repeat a letter: A minor blues has both
            // Eb and E, so its six notes use five letters. With seven notes, seven different
            // letters mean that none is skipped or doubled.
            if (diagram.notes.size() == LettersPerOctave) {
                EXPECT_EQ(letters.size(), LettersPerOctave) << spelledNotes(diagram);
            }
        }
    }
}

// Over the whole fretboard, not only in the list of notes: the markers carry the names too.
TEST(Spelling, KeysWithOneFlatShowBFlatAndNeverASharp) {
    // The first pair spells out its type so that the list's element type can be deduced; the
    // second then needs only braces.
    for (const auto& [scale, tonic] : {
             std::pair{"Ionian/Major",  "F"},
             {"Aeolian/Minor", "D"}
    }) {
        SCOPED_TRACE(std::string(tonic) + " " + scale);
        const ScaleDiagram diagram = diagramFor(*scaleIndex(scale), *tonicIndex(tonic));
        const auto named = [&diagram](std::string_view name) {
            return std::count_if(diagram.marks.begin(), diagram.marks.end(), [name](const Mark& m) {
                return noteText(m.name, AsciiSigns) == name;
            });
        };
        // Proves that the pitch is on the board at all; without it, finding no A# would prove
        // nothing.
        EXPECT_GT(named("Bb"), 0);
        EXPECT_EQ(named("A#"), 0);
    }
}

TEST(Spelling, TitleNamesTheScaleAndBothNamesOfARespelledTonic) {
    const ScaleDiagram dorian = diagramFor(*scaleIndex("Dorian"), *tonicIndex("E"));
    EXPECT_EQ(dorian.title, "E Dorian");
    // Stays empty when the tonic keeps the name it was picked by.
    EXPECT_EQ(dorian.pickedAs, "");

    // A# major is spelled from Bb, so the title gives the picked name first and the spelled one
    // second, and pickedAs keeps the picked one.
    const ScaleDiagram major =
        diagramFor(*scaleIndex("Ionian/Major"), *tonicIndex("A#"), MusicSigns);
    EXPECT_EQ(major.title, "A\u266F/B\u266D Ionian (Major)");
    EXPECT_EQ(major.pickedAs, "A\u266F");
    EXPECT_EQ(major.formula, "1 2 3 4 5 6 7");

    const ScaleDiagram blues =
        diagramFor(*scaleIndex("Blues(Minor)"), *tonicIndex("C"), MusicSigns);
    // The title uses a display name, not the catalogue's "Blues(Minor)", and the formula shows its
    // flats as music signs too.
    EXPECT_EQ(blues.title, "C Minor Blues");
    EXPECT_EQ(blues.formula, "1 \u266D3 4 \u266D5 5 \u266D7");
}

TEST(Formula, ReadsDegreesWithTheirSharpsAndFlats) {
    // A sign stands before its degree and shifts the major-scale step by one: the third is 4
    // semitones, so b3 is 3, and the fourth is 5, so #4 is 6.
    const DegreeList list = parseFormula("1 b3 #4 7");
    ASSERT_EQ(list.size, 4u);
    EXPECT_EQ(semitonesOf(list.items[0]), 0);
    EXPECT_EQ(semitonesOf(list.items[1]), 3);
    EXPECT_EQ(semitonesOf(list.items[2]), 6);
    EXPECT_EQ(semitonesOf(list.items[3]), 11);
}

TEST(Formula, RejectsMalformedText) {
    // An empty list is the only error signal, so text that starts well, such as "1 x3", must give
    // no degrees instead of those read before the mistake. Degrees run from 1 to 7, with exactly
    // one space between them and none at either end.
    for (std::string_view bad :
         {"", " 1", "1 ", "1  3", "0", "8", "b", "1 x3", "1b3", "1 2 3 4 5 6 7 7", "1,3"}) {
        SCOPED_TRACE(testing::Message() << "\"" << bad << "\"");
        EXPECT_EQ(parseFormula(bad).size, 0u);
    }
}

TEST(ScaleWords, NameTheScaleItsKeyAsThePictureSpellsItAndItsNotes) {
    struct Case {
        std::string_view scale;
        std::string_view tonic;
        std::string_view words;
    };
    // The notes start from the spelled tonic, so the A# row lists them from B flat although its
    // key shows both names.
    const Case cases[] = {
        {"Dorian",       "E",  "Dorian in E: E F\u266F G A B C\u266F D"                      },
        {"Ionian/Major", "A#", "Ionian (Major) in A\u266F/B\u266D: B\u266D C D E\u266D F G A"},
        {"Blues(Minor)", "A",  "Minor Blues in A: A C D E\u266D E G"                         },
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaleInWords(*scaleIndex(c.scale), *tonicIndex(c.tonic)), c.words);
}

} // namespace
} // namespace plektaro::content
