// Every chord of the library, strummed as its diagram stands, against the notes its name calls
// for. The notes are worked out here from the name alone, by the rules of harmony, so that the
// check does not lean on the table it checks.

#include <plektaro/core/chord_library.h>
#include <plektaro/core/fretboard.h>
#include <plektaro/core/pitch.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace plektaro {
namespace {

// Intervals above the root, in semitones.
constexpr int MajorSecond = 2; // the ninth, an octave down
constexpr int MinorThird = 3;
constexpr int MajorThird = 4;
constexpr int PerfectFourth = 5;
constexpr int DiminishedFifth = 6;
constexpr int PerfectFifth = 7;
constexpr int DiminishedSeventh = 9;
constexpr int MinorSeventh = 10;
constexpr int MajorSeventh = 11;

// What a chord symbol's suffix asks for: the intervals of the chord above its root.
struct Quality {
    std::string_view suffix;
    std::vector<int> intervals;
};

// Every suffix the library's names use.
const Quality Qualities[] = {
    {" Major", {0, MajorThird, PerfectFifth}                 },
    {" Minor", {0, MinorThird, PerfectFifth}                 },
    {"7",      {0, MajorThird, PerfectFifth, MinorSeventh}   },
    {"maj7",   {0, MajorThird, PerfectFifth, MajorSeventh}   },
    {"m7",     {0, MinorThird, PerfectFifth, MinorSeventh}   },
    {"sus4",   {0, PerfectFourth, PerfectFifth}              },
    {"7sus4",  {0, PerfectFourth, PerfectFifth, MinorSeventh}},
    {"m7b5",   {0, MinorThird, DiminishedFifth, MinorSeventh}},
    {"add9",   {0, MajorSecond, MajorThird, PerfectFifth}    },
    {"dim",    {0, MinorThird, DiminishedFifth}              },
    {"no3rd",  {0, PerfectFifth}                             }, // the power chord
};

struct ChordSymbol {
    int root; // pitch class
    const Quality* quality;
};

// A name such as "F#m7b5" or "Bb Major": a letter, an optional sharp or flat, then a suffix
// of Qualities. None when it is not that.
std::optional<ChordSymbol> parseSymbol(std::string_view name) {
    const std::size_t rootLength = name.size() > 1 && (name[1] == '#' || name[1] == 'b') ? 2 : 1;
    const int root = pitchClassOf(name.substr(0, rootLength));
    if (root < 0)
        return std::nullopt;
    const std::string_view suffix = name.substr(rootLength);
    for (const Quality& q : Qualities)
        if (q.suffix == suffix)
            return ChordSymbol{root, &q};
    return std::nullopt;
}

std::set<int> pitchClassesAbove(int root, const std::vector<int>& intervals) {
    std::set<int> classes;
    for (int i : intervals)
        classes.insert(pitchClassOf(root + i));
    return classes;
}

// Whether the pitch classes `played` sound the chord. They must be exactly the chord's notes,
// nothing missing and nothing foreign, in any voicing and any bass, with two allowances that
// guitarists take as a matter of course:
//  - a chord of four notes or more (a seventh, an added ninth) may leave out its perfect fifth,
//    the note that least colours it (C7 on the open strings is played without its G);
//  - a diminished chord may carry the diminished seventh as well: the usual "dim" shape is the
//    four-note diminished seventh chord.
// Nothing else may be left out: a triad without its third or fifth, a seventh chord without its
// root, third or seventh, an added ninth without its third (which is a suspended second) do not
// sound their names.
bool soundsLike(const std::set<int>& played, const ChordSymbol& chord) {
    const std::vector<int>& intervals = chord.quality->intervals;
    const std::set<int> full = pitchClassesAbove(chord.root, intervals);
    if (played == full)
        return true;
    const bool hasFifth =
        std::find(intervals.begin(), intervals.end(), PerfectFifth) != intervals.end();
    if (intervals.size() >= 4 && hasFifth) {
        std::set<int> noFifth = full;
        noFifth.erase(pitchClassOf(chord.root + PerfectFifth));
        if (played == noFifth)
            return true;
    }
    if (chord.quality->suffix == "dim") {
        std::set<int> withSeventh = full;
        withSeventh.insert(pitchClassOf(chord.root + DiminishedSeventh));
        if (played == withSeventh)
            return true;
    }
    return false;
}

std::set<int> pitchClassesOf(const std::vector<MidiNote>& notes) {
    std::set<int> classes;
    for (MidiNote n : notes)
        classes.insert(pitchClassOf(n));
    return classes;
}

std::string namesOf(const std::set<int>& classes) {
    static constexpr std::array<std::string_view, 12> Names{"C",  "C#", "D",  "D#", "E",  "F",
                                                            "F#", "G",  "G#", "A",  "A#", "B"};
    std::string text;
    for (int c : classes)
        text += std::string(text.empty() ? "" : " ") + std::string(Names[std::size_t(c)]);
    return text;
}

// The shapes whose diagram does not sound the chord they are named for, and why. The screen
// shows them as they are; this list says which they are, so that a shape that changes to right
// or to wrong is noticed.
struct KnownWrong {
    std::string_view name;
    std::string_view reason;
};
// clang-format off
constexpr KnownWrong WrongShapes[] = {
    {"A7sus4", "the B string is left unplayed, so the fourth (D) is missing: A E G E"},
    {"Aadd9",  "no third (C#): A E A B E is the suspended second, Asus2"},
    {"Bbadd9", "no third (D): Bb F Bb C F is Bbsus2"},
    {"Badd9",  "no third (D#): B F# B C# F# is Bsus2"},
    {"Dadd9",  "no third (F#): D A D E is Dsus2"},
    {"Emaj7",  "the D string is on fret 1 (D#), not 2: no root, D# G# B D# is G#m"},
};
// clang-format on

const KnownWrong* knownWrong(std::string_view name) {
    for (const KnownWrong& k : WrongShapes)
        if (k.name == name)
            return &k;
    return nullptr;
}

TEST(ChordNotes, TheRuleReadsChordSymbolsAsMusiciansDo) {
    struct Case {
        std::string_view name;
        std::set<int> notes;
    };
    // clang-format off
    const Case cases[] = {
        {"C Major", {0, 4, 7}    }, // C E G
        {"Bb Minor", {10, 1, 5}  }, // Bb Db F
        {"F#m7b5",  {6, 9, 0, 4} }, // F# A C E
        {"Bbmaj7",  {10, 2, 5, 9}}, // Bb D F A
        {"E7sus4",  {4, 9, 11, 2}}, // E A B D
        {"Badd9",   {11, 1, 3, 6}}, // B C# D# F#
        {"Gdim",    {7, 10, 1}   }, // G Bb Db
        {"Eno3rd",  {4, 11}      }, // E B
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const auto symbol = parseSymbol(c.name);
        ASSERT_TRUE(symbol);
        EXPECT_EQ(pitchClassesAbove(symbol->root, symbol->quality->intervals), c.notes);
    }
    for (std::string_view text : {"H7", "C", "Cm", "C Major ", "Cmaj9", "c Major"})
        EXPECT_FALSE(parseSymbol(text)) << text;

    const ChordSymbol c7 = *parseSymbol("C7");
    EXPECT_TRUE(soundsLike({0, 4, 10}, c7)) << "C7 without its fifth";
    EXPECT_FALSE(soundsLike({0, 7, 10}, c7)) << "without its third";
    EXPECT_FALSE(soundsLike({4, 7, 10}, c7)) << "without its root";
    EXPECT_FALSE(soundsLike({0, 4, 7}, c7)) << "without its seventh";
    EXPECT_FALSE(soundsLike({0, 4, 7, 10, 2}, c7)) << "with a foreign ninth";
    const ChordSymbol c = *parseSymbol("C Major");
    EXPECT_FALSE(soundsLike({0, 4}, c)) << "a triad keeps its fifth";
    const ChordSymbol cdim = *parseSymbol("Cdim");
    EXPECT_TRUE(soundsLike({0, 3, 6, 9}, cdim)) << "the diminished seventh chord";
    EXPECT_FALSE(soundsLike({0, 3, 6, 10}, cdim)) << "the half-diminished chord is m7b5";
}

TEST(ChordNotes, EveryShapeSoundsItsNameExceptTheKnownWrongOnes) {
    for (const ChordEntry& entry : ChordLibrary) {
        SCOPED_TRACE(std::string(entry.name));
        const auto symbol = parseSymbol(entry.name);
        ASSERT_TRUE(symbol) << "a chord name this test cannot read";
        const ChordView view = viewOf(entry);
        const std::set<int> played =
            pitchClassesOf(diagramNotes(view.openTicks, view.markerPositions));
        const KnownWrong* wrong = knownWrong(entry.name);
        if (wrong)
            EXPECT_FALSE(soundsLike(played, *symbol))
                << "listed as wrong (" << wrong->reason << ") but sounds " << namesOf(played);
        else
            EXPECT_TRUE(soundsLike(played, *symbol))
                << "sounds " << namesOf(played) << ", the name calls for "
                << namesOf(pitchClassesAbove(symbol->root, symbol->quality->intervals));
    }
}

TEST(ChordNotes, EveryShapeListedAsWrongIsInTheLibrary) {
    for (const KnownWrong& k : WrongShapes) {
        const bool found = std::any_of(ChordLibrary.begin(), ChordLibrary.end(),
                                       [&k](const ChordEntry& e) { return e.name == k.name; });
        EXPECT_TRUE(found) << k.name;
    }
}

} // namespace
} // namespace plektaro
