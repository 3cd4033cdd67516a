/*
 * Turns chord diagrams and tablature symbols into sentences to be read out. diagramInWords does
 * the central work: it walks the strings from low E up, reads a fret from each marker's place and
 * adds the note that sounds. chordInWords feeds it a library entry, and diagramOnViewInWords
 * compares the two texts to decide which title the diagram on screen deserves. The functions share
 * only constant tables and keep no state between calls.
 */
#include <plektaro/core/chord_words.h>

#include <plektaro/core/fretboard.h>
#include <plektaro/core/tunings.h>

namespace plektaro {

namespace {

constexpr std::array<std::string_view, StringCount> SpokenStrings{"low E", "A", "D",
                                                                  "G",     "B", "high E"};

constexpr std::string_view MusicSharp = "\u266F";
constexpr std::string_view MusicFlat = "\u266D";
constexpr char FlatLetter = 'b';

constexpr std::string_view ShapeOnView = "Shape on view";
constexpr std::string_view NoChordOnView = "No chord on view";

// Each pitch class written with a sharp or with a flat where it has no letter of its own.
constexpr std::array<std::string_view, SemitonesPerOctave> SharpNames{
    "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr std::array<std::string_view, SemitonesPerOctave> FlatNames{
    "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};

// A chord title's root is its first letter and, right after it, an optional sign.
bool rootIsFlat(std::string_view title) {
    return title.size() > 1 && NoteLetters.find(title[0]) != std::string_view::npos &&
           title[1] == FlatLetter;
}

} // namespace

std::string_view spokenStringName(StringIndex s) {
    return SpokenStrings.at(slotOf(s));
}

// Note 54 has pitch class 6, so it takes "F#" or "Gb" from the table and reads "F♯3" or "G♭3": (54
// - 6) / 12 - 1 is 3. Only the letter is copied; a second character just tells that a sign is due.
std::string spokenNote(MidiNote note, bool flats) {
    const std::string_view name =
        (flats ? FlatNames : SharpNames)[static_cast<std::size_t>(pitchClassOf(note))];
    std::string text(1, name[0]);
    if (name.size() > 1)
        text += flats ? MusicFlat : MusicSharp;
    // Scientific pitch notation counts octaves from C, so B3 lies a semitone below C4.
    const int octave = (note - pitchClassOf(note)) / SemitonesPerOctave - 1;
    text += std::to_string(octave);
    return text;
}

std::string tablatureInWords(std::string_view caption) {
    // Library captions for string 1 carry a trailing blank; untrimmed, "- " would miss the test
    // below and read as a fret.
    while (!caption.empty() && caption.front() == ' ')
        caption.remove_prefix(1);
    while (!caption.empty() && caption.back() == ' ')
        caption.remove_suffix(1);
    if (caption.empty() || caption == "-")
        return "not played";
    if (caption == "0")
        return "open";
    return "fret " + std::string(caption);
}

std::string diagramInWords(std::string_view title, const std::array<bool, StringCount>& openTicks,
                           const std::array<Point, StringCount>& markerPositions, Handedness hand) {
    const bool flats = rootIsFlat(title);
    std::string words(title);
    words += ':';
    for (StringIndex s = FirstString; s <= LastString; ++s) {
        const std::size_t i = slotOf(s);
        // A fret raises the open string by one semitone: A is note 45, so fret 3 gives 48, read as
        // C3.
        const MidiNote open = openStringNote(TuningId::Standard, s);
        words += s == FirstString ? " " : ", ";
        words += spokenStringName(s);
        if (const std::optional<int> fret = fretShownAt(s, markerPositions[i], hand))
            words +=
                " fret " + std::to_string(*fret) + " (" + spokenNote(open + *fret, flats) + ")";
        else if (openTicks[i])
            words += " open (" + spokenNote(open, flats) + ")";
        else
            words += " not played";
    }
    return words;
}

// Built from the diagram column, so "Emaj7" reads fret 1 on its D string although its tablature
// says 2.
std::string chordInWords(const ChordEntry& entry) {
    const ChordView view = viewOf(entry);
    return diagramInWords(entry.name, view.openTicks, view.markerPositions);
}

std::string diagramOnViewInWords(std::string_view nameBox,
                                 const std::array<bool, StringCount>& openTicks,
                                 const std::array<Point, StringCount>& markerPositions,
                                 Handedness hand) {
    const std::string words = diagramInWords(nameBox, openTicks, markerPositions, hand);
    const ChordEntry* entry = findChord(ChordList::GToPower, nameBox);
    if (!entry)
        entry = findChord(ChordList::CToF, nameBox);
    // The words don't mention the hand, so a left-handed diagram can match this right-handed text.
    if (entry && chordInWords(*entry) == words)
        return words;
    if (diagramNotes(openTicks, markerPositions, hand).empty())
        return std::string(NoChordOnView);
    // The new title has no flat root, so an altered "Bb Major" is now spelt with sharps.
    return diagramInWords(ShapeOnView, openTicks, markerPositions, hand);
}

} // namespace plektaro
