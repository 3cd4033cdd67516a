#pragma once

#include <plektaro/audio/pcm.h>
#include <plektaro/core/pitch.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace plektaro::audio {

// What a screen asks to hear: notes struck together low to high, as a hand strums a chord, or
// one after another, as a scale is played.
struct Phrase {
    enum class Kind { Strum, Run };
    Kind kind = Kind::Strum;
    std::vector<MidiNote> notes;

    friend bool operator==(const Phrase&, const Phrase&) = default;
};

// The noise of a phrase's first string or note; note k of the phrase takes PhraseSeed + k. So
// string k of a strum is pluckedString(frequencyOf(note k), PhraseSeed + k) at the strum's level,
// and a listener that knows the notes can pick each string out of the chord.
inline constexpr std::uint32_t PhraseSeed = 0x5EED1001u;

// The phrase as plucked strings (see plucked_string.h), ready for the output: the same phrase
// always gives the same clip. A phrase without notes gives an empty clip; a note whose pitch
// the strings cannot reach throws std::invalid_argument.
std::shared_ptr<const Clip> render(const Phrase& phrase);

} // namespace plektaro::audio
