#pragma once

// Plucked strings made by the Karplus-Strong method, tuned with a fractional delay so that each
// fundamental lies on the requested pitch: the tuner's reference tones, the chord chart's strum
// and the scale viewer's runs. All of it is mono 16-bit at OutputRate, and deterministic: the
// same arguments give the same samples on every machine.

#include <plektaro/audio/pcm.h>

#include <cstdint>
#include <span>
#include <vector>

namespace plektaro::audio {

inline constexpr int ToneSampleRate = OutputRate; // Hz
inline constexpr double LowestToneHz = 20.0;
inline constexpr double HighestToneHz = 2000.0;
inline constexpr double ToneSeconds = 3.0;
inline constexpr double TonePeakDbfs = -3.0;    // the loudest sample, below full scale
inline constexpr double ToneDecaySeconds = 5.0; // the fundamental falls by 60 dB in this time
inline constexpr double ToneFadeInSeconds = 0.002;
inline constexpr double ToneFadeOutSeconds = 0.2;

// A strum sweeps the strings in the order given, this far apart; each rings on to the end.
inline constexpr double StrumGapSeconds = 0.035;
// A run plays its notes this far apart; each is damped over DampSeconds as the next sounds, as a
// finger leaves the string, and the last rings for ToneSeconds.
inline constexpr double RunStepSeconds = 0.3;
inline constexpr double DampSeconds = 0.03;

// ToneSeconds of a string plucked at `frequencyHz` (LowestToneHz..HighestToneHz, else
// std::invalid_argument), peak at TonePeakDbfs, faded in and out so that it starts and ends in
// silence. The pluck's noise comes from `seed`.
std::vector<std::int16_t> pluckedString(double frequencyHz, std::uint32_t seed);

// The strings at `frequenciesHz` strummed StrumGapSeconds apart, each string ringing
// ToneSeconds and faded like pluckedString, the whole at TonePeakDbfs. String k's noise comes
// from seed + k. No frequencies give no samples; one out of range throws std::invalid_argument.
std::vector<std::int16_t> strum(std::span<const double> frequenciesHz, std::uint32_t seed);

// The notes at `frequenciesHz` one after the other, RunStepSeconds apart, each damped as the next
// starts, the last ringing ToneSeconds; the whole at TonePeakDbfs. Seeds and errors as for strum.
std::vector<std::int16_t> run(std::span<const double> frequenciesHz, std::uint32_t seed);

// Readies the calling thread for strums and runs: its mixing buffers and fade gains are made
// now, so the first phrase costs no more than the next (about a tenth of the first's time).
void preparePhrases();

} // namespace plektaro::audio
