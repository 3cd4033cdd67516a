#include "tools/content/plucked_string.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace plektaro::content {
namespace {

inline constexpr double LowestFrequency = 20.0;
inline constexpr double HighestFrequency = 2000.0;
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

} // namespace

std::vector<std::int16_t> pluckedString(double frequencyHz, std::uint32_t seed) {
    if (!(frequencyHz >= LowestFrequency && frequencyHz <= HighestFrequency))
        throw std::invalid_argument("pluckedString: frequency out of range");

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
    const auto total = static_cast<std::size_t>(std::lround(ToneSeconds * ToneSampleRate));
    std::vector<double> out(total);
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
        at = (at + 1) % length;

        blockerOut = delayed - blockerIn + DcBlockerPole * blockerOut;
        blockerIn = delayed;
        sample = blockerOut;
    }

    // Raised-cosine fades at both ends.
    const auto fade = [&out](std::size_t first, std::size_t count, bool in) {
        for (std::size_t i = 0; i < count; ++i) {
            const double x = (double(i) + 0.5) / double(count);
            const double gain = 0.5 - 0.5 * std::cos(std::numbers::pi * (in ? x : 1.0 - x));
            out[first + i] *= gain;
        }
    };
    const auto fadeIn = static_cast<std::size_t>(std::lround(ToneFadeInSeconds * ToneSampleRate));
    const auto fadeOut = static_cast<std::size_t>(std::lround(ToneFadeOutSeconds * ToneSampleRate));
    fade(0, fadeIn, true);
    fade(total - fadeOut, fadeOut, false);

    double peak = 0.0;
    for (double v : out)
        peak = std::max(peak, std::abs(v));
    constexpr double FullScale = 32767.0;
    const double scale = peak > 0.0 ? FullScale * std::pow(10.0, TonePeakDbfs / 20.0) / peak : 0.0;
    std::vector<std::int16_t> samples(total);
    std::transform(out.begin(), out.end(), samples.begin(),
                   [scale](double v) { return static_cast<std::int16_t>(std::lround(v * scale)); });
    return samples;
}

} // namespace plektaro::content
