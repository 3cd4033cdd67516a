#include <plektaro/audio/plucked_string.h>

#include <plektaro/core/units.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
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

// xorshift32: a tiny generator whose sequence is fixed by its three shifts, unlike the standard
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

// The gains of a raised-cosine fade-in over `count` samples. Made once per length and kept: a
// click makes a few hundred thousand samples, and a cosine for each faded one would cost more
// than the strings themselves.
const std::vector<double>& fadeInGains(std::size_t count) {
    thread_local std::vector<std::vector<double>> made;
    for (const std::vector<double>& gains : made)
        if (gains.size() == count)
            return gains;
    std::vector<double>& gains = made.emplace_back(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double x = (double(i) + 0.5) / double(count);
        gains[i] = 0.5 - 0.5 * std::cos(std::numbers::pi * x);
    }
    return gains;
}

// Raised-cosine fades at both ends of `out`: in over `fadeIn` samples, out over `fadeOut` (the
// fade-in's gains backwards).
void fade(std::span<double> out, std::size_t fadeIn, std::size_t fadeOut) {
    const std::vector<double>& in = fadeInGains(fadeIn);
    for (std::size_t i = 0; i < fadeIn; ++i)
        out[i] *= in[i];
    const std::vector<double>& outGains = fadeInGains(fadeOut);
    const std::size_t first = out.size() - fadeOut;
    for (std::size_t i = 0; i < fadeOut; ++i)
        out[first + i] *= outGains[fadeOut - 1 - i];
}

// Fills `out` with a string plucked at `frequencyHz`, faded in and out (fadeOut samples at the
// end), at the loop's own level.
void ring(std::span<double> out, double frequencyHz, std::uint32_t seed, std::size_t fadeOut) {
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
}

double peakOf(std::span<const double> samples) {
    double peak = 0.0;
    for (double v : samples)
        peak = std::max(peak, std::abs(v));
    return peak;
}

// The samples scaled so that their peak lies at TonePeakDbfs, rounded to 16 bits.
std::vector<std::int16_t> atTonePeak(std::span<const double> out) {
    const double peak = peakOf(out);
    constexpr double FullScale = 32767.0;
    const double scale = peak > 0.0 ? FullScale * std::pow(10.0, TonePeakDbfs / 20.0) / peak : 0.0;
    std::vector<std::int16_t> samples(out.size());
    std::transform(out.begin(), out.end(), samples.begin(),
                   [scale](double v) { return static_cast<std::int16_t>(std::lround(v * scale)); });
    return samples;
}

// Adds `voice` into `mix` from sample `start` on, each voice at the same peak level.
void addAtUnitPeak(std::vector<double>& mix, std::size_t start, std::span<const double> voice) {
    const double peak = peakOf(voice);
    if (peak <= 0.0)
        return;
    const double gain = 1.0 / peak;
    for (std::size_t i = 0; i < voice.size(); ++i)
        mix[start + i] += voice[i] * gain;
}

// One voice of a phrase: where it starts, how long it lasts and how long it fades out.
struct Voice {
    double frequencyHz;
    std::size_t start;
    std::size_t frames;
    std::size_t fadeOut;
};

// The calling thread's mixing buffers. They keep their memory from one phrase to the next, so a
// click pays for the strings, not for fresh pages.
struct MixBuffers {
    std::vector<double> mix;
    std::vector<double> voice;
};
MixBuffers& mixBuffers() {
    thread_local MixBuffers buffers;
    return buffers;
}

// The voices mixed, voice k's noise from seed + k, the whole at TonePeakDbfs.
std::vector<std::int16_t> mixed(std::span<const Voice> voices, std::uint32_t seed) {
    auto& [mix, voice] = mixBuffers();
    std::size_t total = 0;
    for (const Voice& v : voices)
        total = std::max(total, v.start + v.frames);
    mix.assign(total, 0.0);
    for (std::size_t k = 0; k < voices.size(); ++k) {
        const Voice& v = voices[k];
        voice.resize(v.frames);
        ring(voice, v.frequencyHz, seed + std::uint32_t(k), v.fadeOut);
        addAtUnitPeak(mix, v.start, voice);
    }
    return atTonePeak(mix);
}

} // namespace

void preparePhrases() {
    // A strum of six strings is the longest phrase a click makes but for long runs; touching
    // its size once maps the pages. Its last string starts one gap after each string before it.
    constexpr std::size_t GapsInAStrum = StringCount - 1;
    const std::size_t strumFrames =
        GapsInAStrum * framesOf(StrumGapSeconds) + framesOf(ToneSeconds);
    auto& [mix, voice] = mixBuffers();
    mix.assign(strumFrames, 0.0);
    voice.assign(framesOf(ToneSeconds), 0.0);
    for (double seconds : {ToneFadeInSeconds, ToneFadeOutSeconds, DampSeconds})
        fadeInGains(framesOf(seconds));
}

std::vector<std::int16_t> pluckedString(double frequencyHz, std::uint32_t seed) {
    std::vector<double> out(framesOf(ToneSeconds));
    ring(out, frequencyHz, seed, framesOf(ToneFadeOutSeconds));
    return atTonePeak(out);
}

std::vector<std::int16_t> strum(std::span<const double> frequenciesHz, std::uint32_t seed) {
    std::vector<Voice> voices;
    for (std::size_t k = 0; k < frequenciesHz.size(); ++k)
        voices.push_back({frequenciesHz[k], k * framesOf(StrumGapSeconds), framesOf(ToneSeconds),
                          framesOf(ToneFadeOutSeconds)});
    return mixed(voices, seed);
}

std::vector<std::int16_t> run(std::span<const double> frequenciesHz, std::uint32_t seed) {
    std::vector<Voice> voices;
    const std::size_t step = framesOf(RunStepSeconds);
    const std::size_t damp = framesOf(DampSeconds);
    for (std::size_t k = 0; k < frequenciesHz.size(); ++k) {
        const bool last = k + 1 == frequenciesHz.size();
        voices.push_back({frequenciesHz[k], k * step, last ? framesOf(ToneSeconds) : step + damp,
                          last ? framesOf(ToneFadeOutSeconds) : damp});
    }
    return mixed(voices, seed);
}

} // namespace plektaro::audio
