#pragma once

#include <plektaro/audio/pcm.h>

#include <memory>

namespace plektaro::audio {

// The tuner's in-tune tick: a short, soft, high wooden tap, about 25 ms long and far below a
// string's level, so that it is heard over a ringing string without masking it. The same samples
// on every call.
struct TickShape {
    double hz = 1800.0; // the tap's pitch, well above any open string's first partials
    double attackSeconds = 0.001;
    double decaySeconds = 0.005; // time constant of the fall after the attack
    double seconds = 0.025;
    double peakDbfs = -24.0;
};

std::shared_ptr<const Clip> tickClip(const TickShape& shape = {});

} // namespace plektaro::audio
