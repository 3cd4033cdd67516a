#pragma once

// Sounds for the pitch detector's tests and benchmark: a plucked string whose first partial is
// known exactly, and the noise and mains hum a tuner hears along with it.
//
// The string is a sum of decaying partials of a stiff string: partial n lies at
//   f_n = n f_1 sqrt((1 + B n^2) / (1 + B)),
// sharp of n f_1 by more the higher it is, B being the string's stiffness. Amplitudes fall as
// 1/n with a random-ish spread, phases are random-ish, higher partials die sooner, and the
// pluck's first milliseconds add a burst of noise. The same tone gives the same samples on every
// machine: the randomness comes from a fixed seed and a generator of our own.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

namespace plektaro::test {

struct StringTone {
    double firstPartialHz = 110.0;
    double stiffness = 5e-5; // B: 1e-5 for a thin plain string .. 1e-4 for a thick wound one
    double sampleRate = 44100.0;
    double leadSeconds = 0.5;  // silence before the pluck
    double seconds = 2.0;      // from the pluck to the end
    double decaySeconds = 4.0; // the first partial falls by 60 dB in this time
    double peakDbfs = -12.0;   // of the loudest sample
    // When set, the first partial this far below the second, as on a low string plucked near
    // the bridge and heard through a small speaker or microphone.
    std::optional<double> fundamentalUnderSecondDb;
    // As a tuning peg turned while the string rings: every partial starts glideCents off and
    // comes to its pitch evenly (in cents) over glideSeconds from the pluck.
    double glideCents = 0.0;
    double glideSeconds = 0.0;
    std::uint32_t seed = 1;
};

// How far (in cents) the tone lies from its final pitch `seconds` after the pluck.
inline double glideAt(const StringTone& tone, double seconds) {
    if (seconds >= tone.glideSeconds)
        return 0.0;
    return tone.glideCents * (1.0 - std::max(seconds, 0.0) / tone.glideSeconds);
}

// xorshift32: a sequence fixed by its three shifts, unlike the standard library's distributions.
class ToneNoise {
public:
    explicit ToneNoise(std::uint32_t seed)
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

inline std::size_t framesOf(double seconds, double sampleRate) {
    return static_cast<std::size_t>(std::lround(seconds * sampleRate));
}

// The RMS of x over [from, from + count).
inline double rmsOf(std::span<const double> x, std::size_t from, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i)
        sum += x[i] * x[i];
    return std::sqrt(sum / double(count));
}

// The tone: tone.leadSeconds of silence, then the pluck and tone.seconds of the ringing string.
inline std::vector<double> pluckedTone(const StringTone& tone) {
    constexpr double HighestPartialHz = 5000.0;
    constexpr double PartialDecayGrowth = 0.3; // partial n dies 1 + 0.3 (n - 1) times as fast
    constexpr double BurstSeconds = 0.004;     // the pluck noise's time constant
    constexpr double BurstLevel = 0.3;         // against the partials' summed amplitude
    constexpr double FadeInSeconds = 0.001;

    const double rate = tone.sampleRate;
    const std::size_t lead = framesOf(tone.leadSeconds, rate);
    std::vector<double> x(lead + framesOf(tone.seconds, rate), 0.0);
    const std::span<double> ringing = std::span(x).subspan(lead);

    ToneNoise random(tone.seed);
    std::vector<double> amplitudes;
    std::vector<double> phases;
    for (int n = 1;; ++n) {
        const double b = tone.stiffness;
        const double hz = n * tone.firstPartialHz * std::sqrt((1.0 + b * n * n) / (1.0 + b));
        if (hz > std::min(HighestPartialHz, 0.45 * rate))
            break;
        amplitudes.push_back((1.0 + 0.4 * random.next()) / n);
        phases.push_back(std::numbers::pi * random.next());
    }
    if (tone.fundamentalUnderSecondDb && amplitudes.size() > 1)
        amplitudes[0] = amplitudes[1] * std::pow(10.0, -*tone.fundamentalUnderSecondDb / 20.0);

    double amplitudeSum = 0.0;
    for (std::size_t k = 0; k < amplitudes.size(); ++k) {
        const int n = int(k) + 1;
        const double b = tone.stiffness;
        const double hz = n * tone.firstPartialHz * std::sqrt((1.0 + b * n * n) / (1.0 + b));
        const double decaySeconds = tone.decaySeconds / (1.0 + PartialDecayGrowth * (n - 1));
        // A decaying phasor, turned by one complex factor a sample; while the pitch glides, by
        // the factor of the moment.
        const double decay = -std::log(1000.0) / (decaySeconds * rate);
        const double turn = 2.0 * std::numbers::pi * hz / rate;
        const std::complex<double> step = std::exp(std::complex<double>(decay, turn));
        std::complex<double> phasor = std::polar(amplitudes[k], phases[k]);
        for (std::size_t i = 0; i < ringing.size(); ++i) {
            ringing[i] += phasor.imag();
            const double cents = glideAt(tone, double(i) / rate);
            phasor *= cents == 0.0
                          ? step
                          : std::exp(std::complex<double>(decay, turn * std::exp2(cents / 1200.0)));
        }
        amplitudeSum += amplitudes[k];
    }
    for (std::size_t i = 0; i < ringing.size(); ++i) {
        const double t = double(i) / rate;
        ringing[i] += BurstLevel * amplitudeSum * std::exp(-t / BurstSeconds) * random.next();
        if (t < FadeInSeconds)
            ringing[i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * t / FadeInSeconds);
    }

    double peak = 0.0;
    for (double v : x)
        peak = std::max(peak, std::abs(v));
    const double scale = std::pow(10.0, tone.peakDbfs / 20.0) / peak;
    for (double& v : x)
        v *= scale;
    return x;
}

// The first second after the pluck, against which noise and hum levels are set.
inline double toneRms(std::span<const double> x, const StringTone& tone) {
    return rmsOf(x, framesOf(tone.leadSeconds, tone.sampleRate),
                 framesOf(std::min(1.0, tone.seconds), tone.sampleRate));
}

// Adds white noise (uniform) of the given RMS all along x.
inline void addWhiteNoise(std::vector<double>& x, double rms, std::uint32_t seed) {
    ToneNoise random(seed);
    const double amplitude = rms * std::sqrt(3.0); // a uniform variable's RMS is 1/sqrt(3)
    for (double& v : x)
        v += amplitude * random.next();
}

// Adds mains hum of the given RMS all along x: `mainsHz` and its next three harmonics, each
// weaker, the odd ones from the transformer's buzz, in phases of their own.
inline void addHum(std::vector<double>& x, double sampleRate, double mainsHz, double rms) {
    constexpr double Amplitudes[] = {1.0, 0.5, 0.35, 0.25};
    constexpr double Phases[] = {0.3, 1.9, -0.7, 2.6};
    double power = 0.0;
    for (double a : Amplitudes)
        power += a * a / 2.0;
    const double scale = rms / std::sqrt(power);
    for (std::size_t h = 0; h < std::size(Amplitudes); ++h) {
        const double omega = 2.0 * std::numbers::pi * mainsHz * double(h + 1) / sampleRate;
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += scale * Amplitudes[h] * std::sin(omega * double(i) + Phases[h]);
    }
}

inline double decibelsToRatio(double db) {
    return std::pow(10.0, db / 20.0);
}

} // namespace plektaro::test
