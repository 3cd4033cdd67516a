#pragma once

// Reference tones for the tuner: a plucked string made by the Karplus-Strong method, tuned
// with a fractional delay so that its fundamental lies on the requested pitch.

#include <cstdint>
#include <vector>

namespace plektaro::content {

inline constexpr int ToneSampleRate = 44100; // Hz
inline constexpr double ToneSeconds = 3.0;
inline constexpr double TonePeakDbfs = -3.0;    // the loudest sample, below full scale
inline constexpr double ToneDecaySeconds = 5.0; // the fundamental falls by 60 dB in this time
inline constexpr double ToneFadeInSeconds = 0.002;
inline constexpr double ToneFadeOutSeconds = 0.2;

// ToneSeconds of a string plucked at `frequencyHz` (20..2000 Hz, else std::invalid_argument),
// mono 16-bit samples at ToneSampleRate, peak at TonePeakDbfs, faded in and out so that it
// starts and ends in silence. The pluck's noise comes from `seed`: the same arguments give
// the same samples on every machine.
std::vector<std::int16_t> pluckedString(double frequencyHz, std::uint32_t seed);

} // namespace plektaro::content
