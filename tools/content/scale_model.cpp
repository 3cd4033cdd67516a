#include <plektaro/tools/content/scale_model.h>

#include <plektaro/core/tunings.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace plektaro::content {
namespace {

constexpr int naturalPitchClass(int letter) {
    return NaturalPitchClasses[static_cast<std::size_t>(letter)];
}

// The sharps (+) or flats (-) that bring `letter` to `pitch` the shorter way: -6..+5.
constexpr int alterationFor(int pitch, int letter) {
    constexpr int half = SemitonesPerOctave / 2;
    // Adding half an octave before wrapping and taking it off afterwards centres the result on
    // zero. B# has pitch 0 on a letter of pitch 11: 0 - 11 + 6 = -5 wraps to 7, less 6 gives +1. A
    // distance of exactly six comes out as -6.
    return wrapped(pitch - naturalPitchClass(letter) + half, SemitonesPerOctave) - half;
}

std::vector<Degree> degreesOf(std::string_view formula) {
    const DegreeList list = parseFormula(formula);
    return {list.items.begin(), list.items.begin() + static_cast<std::ptrdiff_t>(list.size)};
}

// The note `degree` above `tonic`: the degree's letter counted from the tonic's letter, with
// the sharps or flats that give it the degree's pitch.
NoteName noteAbove(NoteName tonic, Degree degree) {
    // Degrees count from 1, so degree 1 keeps the tonic's letter. The fifth of A: 5 + 5 - 1 = 9
    // wraps to 2, the letter E.
    const int letter = wrapped(tonic.letter + degree.number - 1, LettersPerOctave);
    const int pitch = wrapped(pitchClassOf(tonic) + semitonesOf(degree), SemitonesPerOctave);
    return {letter, alterationFor(pitch, letter)};
}

std::vector<NoteName> notesOf(NoteName tonic, std::string_view formula) {
    std::vector<NoteName> notes;
    for (const Degree& d : degreesOf(formula))
        notes.push_back(noteAbove(tonic, d));
    return notes;
}

// A catalogue tonic: one capital letter, optionally followed by the sharp sign.
NoteName catalogueTonic(std::size_t tonic) {
    const std::string_view text = Tonics.at(tonic);
    // Any two-character name counts as sharp; the second character itself is not looked at.
    return {static_cast<int>(NoteLetters.find(text[0])), text.size() == 2 ? 1 : 0};
}

// The same pitch written on the next letter up: C# becomes Db.
NoteName onNextLetter(NoteName note) {
    const int letter = wrapped(note.letter + 1, LettersPerOctave);
    return {letter, alterationFor(pitchClassOf(note), letter)};
}

// Counts signs, not notes: a double sharp adds two.
int accidentalsIn(const std::vector<NoteName>& notes) {
    int count = 0;
    for (const NoteName& n : notes)
        count += std::abs(n.alteration);
    return count;
}

bool needsDoubleAccidental(const std::vector<NoteName>& notes) {
    return std::any_of(notes.begin(), notes.end(),
                       [](const NoteName& n) { return std::abs(n.alteration) > 1; });
}

} // namespace

int pitchClassOf(NoteName note) {
    // Wrapping matters at the octave's ends: Cb is 0 - 1 = -1, which becomes 11, and B# is 11 + 1
    // = 12, which becomes 0.
    return wrapped(naturalPitchClass(note.letter) + note.alteration, SemitonesPerOctave);
}

std::string noteText(NoteName note, AccidentalSigns signs) {
    std::string text(1, NoteLetters[static_cast<std::size_t>(note.letter)]);
    for (int i = 0; i < std::abs(note.alteration); ++i)
        text += note.alteration < 0 ? signs.flat : signs.sharp;
    return text;
}

std::string formulaText(std::string_view formula, AccidentalSigns signs) {
    std::string text;
    for (const Degree& d : degreesOf(formula)) {
        if (!text.empty())
            text += ' ';
        if (d.alteration != 0)
            text += d.alteration < 0 ? signs.flat : signs.sharp;
        // Writes one character, so degree numbers must stay within 1..9.
        text += static_cast<char>('0' + d.number);
    }
    return text;
}

NoteName spelledTonic(std::size_t scale, std::size_t tonic) {
    const ScaleRow& row = Scales.at(scale);
    const NoteName given = catalogueTonic(tonic);
    if (given.alteration <= 0)
        return given;
    const NoteName flat = onNextLetter(given);
    // Smaller is better: double accidentals, then the key signature, then the given name.
    const auto cost = [&row](NoteName t, int order) {
        // Tuples compare from left to right and false sorts before true, so a later item counts
        // only when the earlier ones tie. G# Aeolian has 5 sharps against 7 flats for Ab, so it
        // stays G#.
        return std::tuple(needsDoubleAccidental(notesOf(t, row.formula)),
                          accidentalsIn(notesOf(t, row.keyOf)), order);
    };
    return cost(flat, 1) < cost(given, 0) ? flat : given;
}

ScaleDiagram diagramFor(std::size_t scale, std::size_t tonic, AccidentalSigns signs) {
    const ScaleRow& row = Scales.at(scale);
    const NoteName given = catalogueTonic(tonic);
    ScaleDiagram diagram;
    diagram.tonic = spelledTonic(scale, tonic);
    const std::string spelled = noteText(diagram.tonic, signs);
    // Left empty when the catalogue name stands; the title below relies on that.
    if (diagram.tonic != given)
        diagram.pickedAs = noteText(given, signs);
    // A respelled tonic shows both names, as chord charts write them: "A#/Bb".
    diagram.title = (diagram.pickedAs.empty() ? spelled : diagram.pickedAs + "/" + spelled) + " " +
                    std::string(row.title);
    diagram.formula = formulaText(row.formula, signs);
    diagram.notes = notesOf(diagram.tonic, row.formula);

    const int root = pitchClassOf(diagram.tonic);
    for (StringIndex s = FirstString; s <= LastString; ++s) {
        for (int fret = 0; fret <= LastFretShown; ++fret) {
            // The octave is dropped, so a note is found wherever it recurs: on the low E string
            // (pitch 4), fret 8 gives 12, which wraps to 0, a C.
            const int pitch =
                wrapped(openStringNote(TuningId::Standard, s) + fret, SemitonesPerOctave);
            const auto note =
                std::find_if(diagram.notes.begin(), diagram.notes.end(),
                             [pitch](const NoteName& n) { return pitchClassOf(n) == pitch; });
            // The mark takes the name from the scale's own spelling, so the same pitch reads Eb in
            // one key and D# in another. Each place gets one mark at most.
            if (note != diagram.notes.end())
                diagram.marks.push_back({s, fret, *note, pitch == root});
        }
    }
    return diagram;
}

std::string scaleInWords(std::size_t scale, std::size_t tonic) {
    const ScaleDiagram diagram = diagramFor(scale, tonic, MusicSigns);
    const std::string spelled = noteText(diagram.tonic, MusicSigns);
    // Appended piece by piece: g++ 12 optimising `"literal" + std::string` warns of an overlap
    // that cannot happen (-Wrestrict), which stops the optimised build.
    std::string words(Scales.at(scale).title);
    words += " in ";
    if (!diagram.pickedAs.empty()) {
        words += diagram.pickedAs;
        words += '/';
    }
    words += spelled;
    words += ':';
    for (const NoteName& note : diagram.notes) {
        words += ' ';
        words += noteText(note, MusicSigns);
    }
    return words;
}

} // namespace plektaro::content
