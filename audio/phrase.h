#pragma once

#include "audio/pcm.h"
#include "core/pitch.h"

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

// The phrase as plucked strings (see plucked_string.h), ready for the output: the same phrase
// always gives the same clip. A phrase without notes gives an empty clip; a note whose pitch
// the strings cannot reach throws std::invalid_argument.
std::shared_ptr<const Clip> render(const Phrase& phrase);

} // namespace plektaro::audio
