/*
 * Builds picture names and playable note runs from the rows of Scales and Tonics. Picker texts go
 * through pictureFileFor, which needs both indices before it builds a name. Index callers reach
 * the tables through at(), so a bad index throws.
 */
#include <plektaro/core/scale_catalogue.h>

namespace plektaro {

std::string pictureFileName(std::size_t scale, std::size_t tonic) {
    return std::string(
        detail::catalogue::buildPictureName(Scales.at(scale), Tonics.at(tonic)).view());
}

std::string pictureFacing(std::string_view name, Handedness hand) {
    if (hand == Handedness::Right)
        return std::string(name);
    return std::string(LeftHandedPictureFolder) + '/' + std::string(name);
}

std::optional<std::string> pictureFileFor(std::string_view scaleText, std::string_view tonicText) {
    const auto scale = scaleIndex(scaleText);
    if (!scale)
        return std::nullopt;
    const auto tonic = tonicIndex(tonicText);
    if (!tonic)
        return std::nullopt;
    return pictureFileName(*scale, *tonic);
}

std::vector<MidiNote> scaleRun(std::size_t scale, std::size_t tonic) {
    const DegreeList degrees = parseFormula(Scales.at(scale).formula);
    const MidiNote root = midiNoteOf(pitchClassOf(Tonics.at(tonic)), ScaleRunOctave);
    std::vector<MidiNote> run;
    run.reserve(2 * degrees.size + 1);
    for (std::size_t i = 0; i < degrees.size; ++i)
        run.push_back(root + semitonesOf(degrees.items[i]));
    run.push_back(root + SemitonesPerOctave);
    // Testing before the decrement keeps the unsigned index from wrapping, and starting below
    // degrees.size avoids repeating the octave. The minor arpeggio in C gives 48 51 55 60 55 51
    // 48.
    for (std::size_t i = degrees.size; i-- > 0;)
        run.push_back(run[i]);
    return run;
}

} // namespace plektaro
