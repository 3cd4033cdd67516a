/*
 * Renders a phrase as a two-sided clip: its notes become frequencies, strum() or run() turns these
 * into one mono signal from the fixed seed, and each sample is written to both sides.
 */
#include <plektaro/audio/phrase.h>

#include <plektaro/audio/plucked_string.h>

#include <cstdint>

namespace plektaro::audio {

std::shared_ptr<const Clip> render(const Phrase& phrase) {
    std::vector<double> frequencies;
    frequencies.reserve(phrase.notes.size());
    for (MidiNote note : phrase.notes)
        frequencies.push_back(frequencyOf(note));
    const std::vector<std::int16_t> mono = phrase.kind == Phrase::Kind::Strum
                                               ? strum(frequencies, PhraseSeed)
                                               : run(frequencies, PhraseSeed);
    // The same on both sides.
    static_assert(OutputChannels == 2);
    auto clip = std::make_shared<Clip>();
    // Sized in samples, not frames: 3 mono samples take 6 places, which Clip::frames() counts as
    // 3.
    clip->samples.resize(mono.size() * 2);
    for (std::size_t i = 0; i < mono.size(); ++i)
        clip->samples[2 * i] = clip->samples[2 * i + 1] = mono[i];
    return clip;
}

} // namespace plektaro::audio
