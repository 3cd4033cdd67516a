#include "audio/plucked_string.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace plektaro::audio {
namespace {

// Where along the string it is plucked, as a fraction of its length from the bridge: the
// harmonics with a node there are missing, as on a real string.
inline constexpr double PluckPosition = 0.2;
// Smoothing of the pluck's noise (one-pole low-pass coefficient): a softer, rounder attack.
inline constexpr double PluckSmoothing = 0.5;
// Pole of the DC blocker on the output: its corner lies near 35 Hz, an octave below the
// lowest string (D2, 73 Hz).
inline constexpr double DcBlockerPole = 0.995;

// xorshift32: a tiny generator whose sequence is fixed by its definition, unlike the standard
// library's distributions.
class Noise {
public:
    explicit Noise(std::uint32_t seed)
        : state_(seed == 0 ? 0x9E3779B9u : seed) {}
    double next() { // uniform in [-1, 1)
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t state_;
};

// The first-order allpass (c + z^-1) / (1 + c z^-1) whose phase delay at `omega`
// (radians per sample) is exactly `delay` samples. Its phase there is -omega + 2a with
// a = atan(c sin(omega) / (1 + c cos(omega))); setting the phase to -omega * delay gives
// a = omega (1 - delay) / 2 and c = sin(a) / sin(omega - a).
double allpassCoefficient(double omega, double delay) {
    const double a = omega * (1.0 - delay) / 2.0;
    return std::sin(a) / std::sin(omega - a);
}

// One period of noise, smoothed, with the pluck position's comb applied around the period and
// its mean removed so that the loop carries no DC.
std::vector<double> pluck(std::size_t length, std::uint32_t seed) {
    Noise noise(seed);
    std::vector<double> raw(length);
    double smooth = 0.0;
    for (double& v : raw) {
        smooth += PluckSmoothing * (noise.next() - smooth);
        v = smooth;
    }
    const auto gap = static_cast<std::size_t>(std::lround(PluckPosition * double(length)));
    std::vector<double> excitation(length);
    for (std::size_t i = 0; i < length; ++i)
        excitation[i] = raw[i] - raw[(i + length - gap) % length];
    double mean = 0.0;
    for (double v : excitation)
        mean += v;
    mean /= double(length);
    for (double& v : excitation)
        v -= mean;
    return excitation;
}

std::size_t framesOf(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * ToneSampleRate));
}

// Raised-cosine fades at both ends of `out`: in over `fadeIn` samples, out over `fadeOut`.
void fade(std::vector<double>& out, std::size_t fadeIn, std::size_t fadeOut) {
    const auto ramp = [&out](std::size_t first, std::size_t count, bool in) {
        for (std::size_t i = 0; i < count; ++i) {
            const double x = (double(i) + 0.5) / double(count);
            const double gain = 0.5 - 0.5 * std::cos(std::numbers::pi * (in ? x : 1.0 - x));
            out[first + i] *= gain;
        }
    };
    ramp(0, fadeIn, true);
    ramp(out.size() - fadeOut, fadeOut, false);
}

// `frames` samples of a string plucked at `frequencyHz`, faded in and out (fadeOut samples at
// the end), at the loop's own level.
std::vector<double> ringing(double frequencyHz, std::uint32_t seed, std::size_t frames,
                            std::size_t fadeOut) {
    if (!(frequencyHz >= LowestToneHz && frequencyHz <= HighestToneHz))
        throw std::invalid_argument("plucked string: frequency out of range: " +
                                    std::to_string(frequencyHz));

    // The loop: a delay line of `length` samples, the two-point average (a phase delay of
    // exactly half a sample at every frequency) and the allpass, which makes up the rest of
    // the period at the fundamental. Its delay stays in [0.5, 1.5) where it is well behaved.
    const double period = ToneSampleRate / frequencyHz;
    const double omega = 2.0 * std::numbers::pi * frequencyHz / ToneSampleRate;
    const auto length = static_cast<std::size_t>(std::floor(period - 1.0));
    const double allpassDelay = period - 0.5 - static_cast<double>(length);
    const double c = allpassCoefficient(omega, allpassDelay);
    // Gain per trip round the loop that gives the decay time, less what the average already
    // takes at the fundamental (its gain there is cos(omega / 2)).
    const double perPeriod = std::pow(10.0, -3.0 / (ToneDecaySeconds * frequencyHz));
    const double loopGain = perPeriod / std::cos(omega / 2.0);

    std::vector<double> line = pluck(length, seed);
    std::vector<double> out(frames);
    std::size_t at = 0;
    double previous = 0.0;
    double allpassIn = 0.0;
    double allpassOut = 0.0;
    double blockerIn = 0.0;
    double blockerOut = 0.0;
    for (double& sample : out) {
        const double delayed = line[at];
        const double averaged = loopGain * 0.5 * (delayed + previous);
        previous = delayed;
        allpassOut = c * averaged + allpassIn - c * allpassOut;
        allpassIn = averaged;
        line[at] = allpassOut;
        if (++at == length)
            at = 0;

        blockerOut = delayed - blockerIn + DcBlockerPole * blockerOut;
        blockerIn = delayed;
        sample = blockerOut;
    }
    fade(out, framesOf(ToneFadeInSeconds), fadeOut);
    return out;
}

double peakOf(const std::vector<double>& samples) {
    double peak = 0.0;
    for (double v : samples)
        peak = std::max(peak, std::abs(v));
    return peak;
}

// The samples scaled so that their peak lies at TonePeakDbfs, rounded to 16 bits.
std::vector<std::int16_t> atTonePeak(const std::vector<double>& out) {
    const double peak = peakOf(out);
    constexpr double FullScale = 32767.0;
    const double scale = peak > 0.0 ? FullScale * std::pow(10.0, TonePeakDbfs / 20.0) / peak : 0.0;
    std::vector<std::int16_t> samples(out.size());
    std::transform(out.begin(), out.end(), samples.begin(),
                   [scale](double v) { return static_cast<std::int16_t>(std::lround(v * scale)); });
    return samples;
}

// Adds `voice` into `mix` from sample `start` on, each voice at the same peak level.
void addAtUnitPeak(std::vector<double>& mix, std::size_t start, const std::vector<double>& voice) {
    const double peak = peakOf(voice);
    if (peak <= 0.0)
        return;
    const double gain = 1.0 / peak;
    if (mix.size() < start + voice.size())
        mix.resize(start + voice.size());
    for (std::size_t i = 0; i < voice.size(); ++i)
        mix[start + i] += voice[i] * gain;
}

} // namespace

std::vector<std::int16_t> pluckedString(double frequencyHz, std::uint32_t seed) {
    return atTonePeak(
        ringing(frequencyHz, seed, framesOf(ToneSeconds), framesOf(ToneFadeOutSeconds)));
}

std::vector<std::int16_t> strum(std::span<const double> frequenciesHz, std::uint32_t seed) {
    std::vector<double> mix;
    for (std::size_t k = 0; k < frequenciesHz.size(); ++k)
        addAtUnitPeak(mix, k * framesOf(StrumGapSeconds),
                      ringing(frequenciesHz[k], seed + std::uint32_t(k), framesOf(ToneSeconds),
                              framesOf(ToneFadeOutSeconds)));
    return atTonePeak(mix);
}

std::vector<std::int16_t> run(std::span<const double> frequenciesHz, std::uint32_t seed) {
    std::vector<double> mix;
    const std::size_t step = framesOf(RunStepSeconds);
    const std::size_t damp = framesOf(DampSeconds);
    for (std::size_t k = 0; k < frequenciesHz.size(); ++k) {
        const bool last = k + 1 == frequenciesHz.size();
        addAtUnitPeak(mix, k * step,
                      ringing(frequenciesHz[k], seed + std::uint32_t(k),
                              last ? framesOf(ToneSeconds) : step + damp,
                              last ? framesOf(ToneFadeOutSeconds) : damp));
    }
    return atTonePeak(mix);
}

} // namespace plektaro::audio
