// The diagram told in words: hand-written answers for the wording, and every chord of the
// library read back string by string against its shape, the notes worked out here from the
// open strings' pitches.

#include <plektaro/core/chord_library.h>
#include <plektaro/core/chord_words.h>
#include <plektaro/core/fretboard.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plektaro {
namespace {

// Wording is compared whole, so separators, string names and spelled octaves all count. One shape
// per trait: muted strings, a flat root, a sharp root, and an entry whose diagram and tablature
// differ.
TEST(ChordWords, KnownChordsReadAsAGuitaristSaysThem) {
    struct Case {
        std::string_view chord;
        std::string_view words;
    };
    const Case cases[] = {
        {"C Major",  "C Major: low E not played, A fret 3 (C3), D fret 2 (E3), G open (G3), "
                    "B fret 1 (C4), high E open (E4)"                                     },
 // A flat root spells its notes with flats.
        {"Bb Major", "Bb Major: low E not played, A fret 1 (B\u266D2), D fret 3 (F3), "
                     "G fret 3 (B\u266D3), B fret 3 (D4), high E not played"             },
        {"F# Major", "F# Major: low E fret 2 (F\u266F2), A fret 4 (C\u266F3), D fret 4 (F\u266F3), "
                     "G fret 3 (A\u266F3), B fret 2 (C\u266F4), high E fret 2 (F\u266F4)"},
 // The diagram's column, not the tablature's: its B string is not played.
        {"A7sus4",   "A7sus4: low E not played, A open (A2), D fret 2 (E3), G open (G3), "
                   "B not played, high E open (E4)"                                        },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chord));
        // A lookup covers one list only, so each name is tried in GToPower first and in CToF when
        // that gives null; the rows need not say which list holds them.
        const ChordEntry* entry = findChord(ChordList::GToPower, c.chord);
        if (!entry)
            entry = findChord(ChordList::CToF, c.chord);
        // ASSERT rather than EXPECT, because the next line dereferences the entry.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(chordInWords(*entry), c.words);
    }
}

// The octave is note / 12 - 1 in whole numbers: 60 gives 5 - 1 = 4, while 59 gives 4 - 1 = 3, so
// B3 lies directly below C4.
TEST(ChordWords, NotesNameTheirOctaveFromC) {
    struct Case {
        MidiNote note;
        // Chooses the spelling of notes between the naturals only: 61 reads as C sharp or D flat,
        // while 36 and 47 read the same with flats asked for.
        bool flats;
        std::string_view text;
    };
    const Case cases[] = {
        {40, false, "E2"      },
        {59, false, "B3"      },
        {60, false, "C4"      },
        {61, false, "C\u266F4"},
        {61, true,  "D\u266D4"},
        {70, true,  "B\u266D4"},
        {36, true,  "C2"      },
        {47, true,  "B2"      },
    };
    for (const Case& c : cases)
        EXPECT_EQ(spokenNote(c.note, c.flats), c.text) << c.note;
}

// Stored symbols may carry a trailing blank, which must not reach the words. An empty symbol
// counts as a muted string, and "0" becomes "open" rather than "fret 0".
TEST(ChordWords, TablatureSymbolsInWords) {
    EXPECT_EQ(tablatureInWords("- "), "not played");
    EXPECT_EQ(tablatureInWords(""), "not played");
    EXPECT_EQ(tablatureInWords("0"), "open");
    EXPECT_EQ(tablatureInWords("3 "), "fret 3");
    EXPECT_EQ(tablatureInWords("8"), "fret 8");
}

TEST(ChordWords, AShapeChangedOnTheDiagramIsReadAsItStands) {
    // The view is a local copy, so its ticks and markers can be changed without touching the
    // library entry.
    ChordView view = viewOf(*findChord(ChordList::CToF, "C Major"));
    view.openTicks[slotOf(FirstString)] = true;             // low E ticked
    view.markerPositions[slotOf(2)] = HiddenMarkerPosition; // A's finger lifted, box unticked
    // The words must follow the changed arrays, not the chord they came from: low E gains E2 from
    // its tick, and A loses its C3 with the marker. The title is passed in and only placed before
    // the colon.
    EXPECT_EQ(diagramInWords("Shape", view.openTicks, view.markerPositions),
              "Shape: low E open (E2), A not played, D fret 2 (E3), G open (G3), B fret 1 (C4), "
              "high E open (E4)");
}

// A left-handed diagram has every marker at its mirrored place; it reads as the right-handed one,
// named by the chart's name box or not.
TEST(ChordWords, ALeftHandedDiagramReadsAsTheRightHandedOne) {
    for (const char* name : {"C Major", "F Major", "D Major"}) {
        SCOPED_TRACE(name);
        const ChordEntry& entry = *findChord(ChordList::CToF, name);
        // Handedness goes to viewOf here and again to the reader below; markers laid out for one
        // hand have to be read back for the same hand.
        const ChordView left = viewOf(entry, Handedness::Left);
        EXPECT_EQ(diagramInWords(name, left.openTicks, left.markerPositions, Handedness::Left),
                  chordInWords(entry));
        // This reader gives the name only if the diagram matches the named chord, so equality also
        // shows that the match is made against the mirrored markers. A failed match would start
        // with "Shape on view".
        EXPECT_EQ(
            diagramOnViewInWords(name, left.openTicks, left.markerPositions, Handedness::Left),
            chordInWords(entry));
    }
}

TEST(ChordWords, TheNameBoxNamesTheDiagramOnlyWhileItShowsThatChord) {
    const ChordView c = viewOf(*findChord(ChordList::CToF, "C Major"));
    // Held in a named string because a row below keeps only a string_view of it.
    const std::string cMajor = chordInWords(*findChord(ChordList::CToF, "C Major"));
    ChordView ticked = c;
    ticked.openTicks[slotOf(FirstString)] = true;
    // An entry with all six strings muted, so its view has no ticks and no marker on a fret.
    const ChordView empty = viewOf(ChordEntry{
        "", ChordList::CToF, detail::cells("x x x x x x"), {"- ", "-", "-", "-", "-", "-"}
    });
    struct Case {
        std::string_view nameBox;
        // A reference, so the views declared above must outlive the table, as they do within this
        // test.
        const ChordView& view;
        std::string_view startsWith;
    };
    const Case cases[] = {
        {"C Major", c,      cMajor                                          },
        {"C Majr",  c,      "Shape on view: low E not played, A fret 3 (C3)"}, // typed, no match
        {"G Major", c,      "Shape on view: low E not played"               }, // a chord, but not the one shown
        {"C Major", ticked, "Shape on view: low E open (E2)"                }, // a box ticked by hand
        {"(None)",  empty,  "No chord on view"                              },
        {"(None)",  ticked, "Shape on view: low E open (E2)"                },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.nameBox));
        const std::string words =
            diagramOnViewInWords(k.nameBox, k.view.openTicks, k.view.markerPositions);
        // Rows may give just the beginning of the sentence; the first row gives all of it. The
        // full words are printed on failure.
        EXPECT_TRUE(words.starts_with(k.startsWith)) << words;
    }
}

// The MIDI note of a spoken note such as "F♯2" or "B♭3", or none.
std::optional<MidiNote> noteOf(std::string_view text) {
    // The two tables run in parallel: a letter's index here is the index of its semitones above C
    // below, so F at 3 gives 5.
    static const std::string_view letters = "CDEFGAB";
    static const int naturals[] = {0, 2, 4, 5, 7, 9, 11};
    if (text.empty() || letters.find(text[0]) == std::string_view::npos)
        return std::nullopt;
    int pitch = naturals[letters.find(text[0])];
    text.remove_prefix(1);
    // The accidental takes several bytes in UTF-8, so it is matched as a string and removed by its
    // byte size, not as one character.
    if (text.starts_with("\u266F")) {
        ++pitch;
        text.remove_prefix(std::string_view("\u266F").size());
    } else if (text.starts_with("\u266D")) {
        --pitch;
        text.remove_prefix(std::string_view("\u266D").size());
    }
    // Exactly one digit must be left. This turns away a missing octave, a negative one and any
    // text after the number.
    if (text.size() != 1 || text[0] < '0' || text[0] > '9')
        return std::nullopt;
    // Octave 4 starts at 60 = 5 * 12, hence the + 1. "F♯2" gives 3 * 12 + 6 = 42, and "B♭3" gives
    // 4 * 12 + 10 = 58.
    return (text[0] - '0' + 1) * 12 + pitch;
}

// Returns one part more than there are separators, so an empty text yields a single empty part.
// The separator must not be empty: find would then match at begin each time and the loop would not
// advance.
std::vector<std::string> split(const std::string& text, std::string_view separator) {
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (std::size_t at; (at = text.find(separator, begin)) != std::string::npos;
         begin = at + separator.size())
        parts.push_back(text.substr(begin, at - begin));
    parts.push_back(text.substr(begin));
    return parts;
}

TEST(ChordWords, EveryChordNamesItselfAndSixStringsWithTheNotesOfItsShape) {
    // Open strings of standard tuning, low E first.
    const MidiNote openStrings[] = {40, 45, 50, 55, 59, 64};
    const std::string_view names[] = {"low E", "A", "D", "G", "B", "high E"};
    for (const ChordEntry& entry : ChordLibrary) {
        const std::string words = chordInWords(entry);
        SCOPED_TRACE(words);
        const std::string title = std::string(entry.name) + ": ";
        ASSERT_TRUE(words.starts_with(title));
        // The title is cut off first, so that only the strings' phrases are split.
        const std::vector<std::string> strings = split(words.substr(title.size()), ", ");
        // The loop indexes the parts by string, so a wrong count has to end the test here.
        ASSERT_EQ(strings.size(), std::size_t(StringCount));
        for (StringIndex s = FirstString; s <= LastString; ++s) {
            const std::string& said = strings[slotOf(s)];
            // The blank belongs to the prefix; what follows it is exactly the string's state.
            const std::string name = std::string(names[slotOf(s)]) + " ";
            ASSERT_TRUE(said.starts_with(name)) << said;
            const std::string what = said.substr(name.size());
            const DiagramCell cell = entry.cell(s);
            if (cell.kind == CellKind::NotPlayed) {
                EXPECT_EQ(what, "not played");
                // A muted string has no note in brackets to check.
                continue;
            }
            const std::string how = cell.kind == CellKind::Open
                                        ? std::string("open (")
                                        : "fret " + std::to_string(cell.fret) + " (";
            ASSERT_TRUE(what.starts_with(how) && what.ends_with(")")) << what;
            // Takes the text between the brackets: "fret 3 (C3)" has 11 characters and "fret 3 ("
            // has 8, so 11 - 8 - 1 = 2 are left, "C3".
            const std::optional<MidiNote> note =
                noteOf(std::string_view(what).substr(how.size(), what.size() - how.size() - 1));
            ASSERT_TRUE(note.has_value()) << what;
            // One sum serves both kinds, which needs an open cell to hold fret 0. For C Major's A
            // string, 45 + 3 = 48, the value noteOf gives for "C3".
            EXPECT_EQ(*note, openStrings[slotOf(s)] + cell.fret) << what;
        }
    }
}

} // namespace
} // namespace plektaro
