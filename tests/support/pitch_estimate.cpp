#include <plektaro/tests/support/pitch_estimate.h>

#include <algorithm>
#include <cstddef>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace plektaro::test {

namespace {

// The autocorrelation compares this many samples with the same number one period later.
constexpr std::size_t CorrelationWidth = 8192;

// The period in samples (fractional) of x[0..], or 0 when there is no clear one.
double periodOf(const double* x, double sampleRate) {
    const auto shortestLag = static_cast<std::size_t>(sampleRate / HighestPitchHz);
    const auto longestLag = static_cast<std::size_t>(sampleRate / LowestPitchHz);
    double xx = 0.0;
    for (std::size_t n = 0; n < CorrelationWidth; ++n)
        xx += x[n] * x[n];
    // yy, the energy of the lagged window, slides along with the lag.
    double yy = 0.0;
    for (std::size_t n = shortestLag; n < shortestLag + CorrelationWidth; ++n)
        yy += x[n] * x[n];
    std::vector<double> r(longestLag + 2, 0.0);
    for (std::size_t lag = shortestLag; lag < r.size(); ++lag) {
        double xy = 0.0;
        for (std::size_t n = 0; n < CorrelationWidth; ++n)
            xy += x[n] * x[n + lag];
        r[lag] = xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
        yy += x[lag + CorrelationWidth] * x[lag + CorrelationWidth] - x[lag] * x[lag];
    }
    double highest = 0.0;
    for (double v : r)
        highest = std::max(highest, v);
    std::size_t peak = 0;
    for (std::size_t lag = shortestLag + 1; lag <= longestLag && peak == 0; ++lag)
        if (r[lag] > r[lag - 1] && r[lag] >= r[lag + 1] && r[lag] >= 0.9 * highest)
            peak = lag;
    if (peak == 0 || highest <= 0.0)
        return 0.0;
    const double bend = r[peak - 1] - 2.0 * r[peak] + r[peak + 1];
    return double(peak) + 0.5 * (r[peak - 1] - r[peak + 1]) / bend;
}

} // namespace

double fundamentalHz(std::span<const double> samples, double sampleRate, Stretch stretch) {
    const auto start = static_cast<std::size_t>(std::lround(stretch.startSeconds * sampleRate));
    const auto length = static_cast<std::size_t>(std::lround(stretch.seconds * sampleRate));
    const auto needed = CorrelationWidth + static_cast<std::size_t>(sampleRate / LowestPitchHz) + 2;
    if (stretch.startSeconds < 0.0 || length < needed || start + length > samples.size())
        throw std::invalid_argument("fundamentalHz: the stretch does not fit the sound");
    const double* x = samples.data() + start;

    const double period = periodOf(x, sampleRate);
    if (period <= 0.0)
        return 0.0;
    const double rough = sampleRate / period;

    std::vector<double> windowed(length);
    for (std::size_t n = 0; n < length; ++n)
        windowed[n] =
            x[n] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(n) / double(length)));
    // The spectrum's magnitude at one frequency, the rotation kept by multiplying by one step.
    const auto magnitude = [&windowed, sampleRate](double hz) {
        const double w = -2.0 * std::numbers::pi * hz / sampleRate;
        const double stepRe = std::cos(w), stepIm = std::sin(w);
        double turnRe = 1.0, turnIm = 0.0, sumRe = 0.0, sumIm = 0.0;
        for (double v : windowed) {
            sumRe += v * turnRe;
            sumIm += v * turnIm;
            const double re = turnRe * stepRe - turnIm * stepIm;
            turnIm = turnRe * stepIm + turnIm * stepRe;
            turnRe = re;
        }
        return std::hypot(sumRe, sumIm);
    };
    // An eighth of a bin apart: the main lobe of the Hann window spans four bins, so the grid
    // cannot step over the peak.
    const double gridStep = sampleRate / double(length) / 8.0;
    double best = rough;
    double bestMagnitude = magnitude(rough);
    for (double hz = rough * 0.99; hz <= rough * 1.01; hz += gridStep)
        if (const double m = magnitude(hz); m > bestMagnitude) {
            best = hz;
            bestMagnitude = m;
        }
    // Golden-section search for the top of the peak.
    const double golden = (std::sqrt(5.0) - 1.0) / 2.0;
    double lo = best - gridStep, hi = best + gridStep;
    double a = hi - golden * (hi - lo), b = lo + golden * (hi - lo);
    double ma = magnitude(a), mb = magnitude(b);
    while (hi - lo > 1e-5) {
        if (ma > mb) {
            hi = b;
            b = a;
            mb = ma;
            a = hi - golden * (hi - lo);
            ma = magnitude(a);
        } else {
            lo = a;
            a = b;
            ma = mb;
            b = lo + golden * (hi - lo);
            mb = magnitude(b);
        }
    }
    return (lo + hi) / 2.0;
}

double fundamentalHz(std::span<const std::int16_t> samples, double sampleRate, Stretch stretch) {
    const std::vector<double> wide(samples.begin(), samples.end());
    return fundamentalHz(std::span<const double>(wide), sampleRate, stretch);
}

} // namespace plektaro::test
