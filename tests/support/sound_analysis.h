#pragma once

// Telling what sounds in a recording: where a known sound lies among others that overlap it (a
// matched filter), and the pitch of a note that sounds alone. Standard C++ only; samples at any
// rate, as doubles.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace plektaro::test {

namespace detail {

// A radix-2 FFT of one size, on separate real and imaginary parts (plain arithmetic: the tests
// that use it run unoptimized and under the sanitizers too).
class Fft {
public:
    explicit Fft(std::size_t size)
        : size_(size)
        , cos_(size / 2)
        , sin_(size / 2) {
        for (std::size_t k = 0; k < size / 2; ++k) {
            const double angle = 2 * std::numbers::pi * double(k) / double(size);
            cos_[k] = std::cos(angle);
            sin_[k] = std::sin(angle);
        }
    }
    std::size_t size() const { return size_; }

    // In place; `inverse` leaves out the 1/size.
    void run(std::vector<double>& re, std::vector<double>& im, bool inverse) const {
        for (std::size_t i = 1, j = 0; i < size_; ++i) {
            std::size_t bit = size_ >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j) {
                std::swap(re[i], re[j]);
                std::swap(im[i], im[j]);
            }
        }
        const double sign = inverse ? 1.0 : -1.0;
        for (std::size_t half = 1; half < size_; half <<= 1) {
            const std::size_t stride = size_ / (2 * half);
            for (std::size_t start = 0; start < size_; start += 2 * half) {
                for (std::size_t k = 0; k < half; ++k) {
                    const double wr = cos_[k * stride];
                    const double wi = sign * sin_[k * stride];
                    const std::size_t a = start + k;
                    const std::size_t b = a + half;
                    const double vr = re[b] * wr - im[b] * wi;
                    const double vi = re[b] * wi + im[b] * wr;
                    re[b] = re[a] - vr;
                    im[b] = im[a] - vi;
                    re[a] += vr;
                    im[a] += vi;
                }
            }
        }
    }

private:
    std::size_t size_;
    std::vector<double> cos_;
    std::vector<double> sin_;
};

// Delays the sound whose transform `re`, `im` hold by `delay` samples (a part of one, or more):
// each frequency turned by its share of the delay.
inline void delaySpectrum(std::vector<double>& re, std::vector<double>& im, double delay) {
    if (delay == 0.0)
        return;
    const auto size = double(re.size());
    for (std::size_t i = 0; i < re.size(); ++i) {
        const double frequency = i < re.size() / 2 ? double(i) : double(i) - size;
        const double angle = -2 * std::numbers::pi * frequency * delay / size;
        const double r = re[i] * std::cos(angle) - im[i] * std::sin(angle);
        im[i] = re[i] * std::sin(angle) + im[i] * std::cos(angle);
        re[i] = r;
    }
}

} // namespace detail

// `samples` delayed by `delay` of a sample (0 to 1), band-limited: what they would have been had
// they been sampled that much later. (Through the FFT; the end wraps round to the start, so it
// should be quiet.)
inline std::vector<double> delayed(std::span<const double> samples, double delay) {
    std::size_t size = 2;
    while (size < samples.size() + 64)
        size <<= 1;
    std::vector<double> re(size, 0.0), im(size, 0.0);
    std::copy(samples.begin(), samples.end(), re.begin());
    const detail::Fft fft(size);
    fft.run(re, im, false);
    detail::delaySpectrum(re, im, delay);
    fft.run(re, im, true);
    std::vector<double> out(samples.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = re[i] / double(size);
    return out;
}

// The matched filter of a stretch of `signal`: for a pattern p of N samples and each lag
// L = firstLag .. firstLag + lags - 1,
//   score(L) = sum_n signal[L + n] * p[n] / (|p| * |signal[L .. L + N)|),
// samples past the signal's end taken as silence. The score is 1 where the signal is the pattern
// there, scaled, and nothing else; a pattern that shares the stretch with other sounds of about
// its energy scores less, and a sound unlike it near 0. Through the FFT, with the signal's
// transform made once for every pattern of up to `longest` samples.
//
// A sound that went through a rate conversion and back (a 44.1 kHz stream on a 48 kHz server,
// recorded at 44.1 kHz) lies between the samples, somewhere different every time: p delayed by
// a part of a sample (`delay`, 0 to 1), band-limited, is what scores there, and score(L) is then
// that of the pattern starting at L + delay.
class MatchedFilter {
public:
    MatchedFilter(std::span<const double> signal, std::size_t firstLag, std::size_t lags,
                  std::size_t longest)
        : lags_(lags)
        , longest_(longest)
        , fft_(sizeFor(lags + longest)) {
        const std::size_t span = lags + longest; // the signal's part any lag reaches
        re_.assign(fft_.size(), 0.0);
        im_.assign(fft_.size(), 0.0);
        energyBefore_.assign(span + 1, 0.0);
        for (std::size_t i = 0; i < span; ++i) {
            const double v = firstLag + i < signal.size() ? signal[firstLag + i] : 0.0;
            re_[i] = v;
            energyBefore_[i + 1] = energyBefore_[i] + v * v;
        }
        fft_.run(re_, im_, false);
    }

    // The score at each lag, the first lag first; empty for a pattern longer than `longest`.
    std::vector<double> scores(std::span<const double> pattern, double delay = 0.0) const {
        const std::size_t n = pattern.size();
        if (n > longest_)
            return {};
        std::vector<double> re(fft_.size(), 0.0), im(fft_.size(), 0.0);
        double patternEnergy = 0;
        for (std::size_t i = 0; i < n; ++i) {
            re[i] = pattern[i];
            patternEnergy += pattern[i] * pattern[i];
        }
        fft_.run(re, im, false);
        detail::delaySpectrum(re, im, delay);
        for (std::size_t i = 0; i < fft_.size();
             ++i) { // the signal's times the pattern's conjugate
            const double r = re_[i] * re[i] + im_[i] * im[i];
            const double j = im_[i] * re[i] - re_[i] * im[i];
            re[i] = r;
            im[i] = j;
        }
        fft_.run(re, im, true);
        std::vector<double> score(lags_);
        for (std::size_t lag = 0; lag < lags_; ++lag) {
            const double energy = energyBefore_[lag + n] - energyBefore_[lag];
            const double norm = std::sqrt(patternEnergy * energy);
            score[lag] = norm > 0 ? re[lag] / double(fft_.size()) / norm : 0.0;
        }
        return score;
    }

private:
    static std::size_t sizeFor(std::size_t samples) {
        std::size_t size = 2;
        while (size < samples)
            size <<= 1;
        return size;
    }

    std::size_t lags_;
    std::size_t longest_;
    detail::Fft fft_;
    std::vector<double> re_, im_;      // the signal's transform
    std::vector<double> energyBefore_; // running sum of the signal's squares
};

// The fundamental of the one note in `samples` (sampled at `rate`), searched between `lowestHz`
// and `highestHz`; none if nothing in it repeats. McLeod's normalized square difference: the
// function is near 1 at every multiple of the period, so the shortest lag whose peak comes
// within KeyShare of the highest is the period (a longer one would be an octave too low), placed
// between samples by a parabola through the peak and its neighbours.
inline std::optional<double> pitchOf(std::span<const double> samples, double rate, double lowestHz,
                                     double highestHz) {
    constexpr double KeyShare = 0.9;
    const auto shortest = std::size_t(std::floor(rate / highestHz));
    const auto longest = std::size_t(std::ceil(rate / lowestHz)) + 1;
    if (samples.size() < 2 * longest || shortest < 2)
        return std::nullopt;
    // Every lag's sum of products at once, through the FFT; the squares from running sums.
    const std::size_t n = samples.size();
    std::size_t size = 2;
    while (size < 2 * n)
        size <<= 1;
    const detail::Fft fft(size);
    std::vector<double> re(size, 0.0), im(size, 0.0);
    std::copy(samples.begin(), samples.end(), re.begin());
    fft.run(re, im, false);
    for (std::size_t i = 0; i < size; ++i) {
        re[i] = re[i] * re[i] + im[i] * im[i];
        im[i] = 0.0;
    }
    fft.run(re, im, true);
    std::vector<double> squaresBefore(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        squaresBefore[i + 1] = squaresBefore[i] + samples[i] * samples[i];
    std::vector<double> nsdf(longest + 1, 0.0);
    for (std::size_t lag = shortest - 1; lag <= longest; ++lag) {
        const double product = re[lag] / double(size);
        // The first n - lag samples' squares and the last n - lag samples'.
        const double squares = squaresBefore[n - lag] + (squaresBefore[n] - squaresBefore[lag]);
        nsdf[lag] = squares > 0 ? 2 * product / squares : 0.0;
    }
    std::vector<std::size_t> peaks;
    for (std::size_t lag = shortest; lag < longest; ++lag)
        if (nsdf[lag] > 0 && nsdf[lag] >= nsdf[lag - 1] && nsdf[lag] > nsdf[lag + 1])
            peaks.push_back(lag);
    double highest = 0;
    for (std::size_t p : peaks)
        highest = std::max(highest, nsdf[p]);
    for (std::size_t p : peaks) {
        if (nsdf[p] < KeyShare * highest)
            continue;
        const double left = nsdf[p - 1], mid = nsdf[p], right = nsdf[p + 1];
        const double curve = left - 2 * mid + right;
        const double shift = curve < 0 ? 0.5 * (left - right) / curve : 0.0;
        return rate / (double(p) + shift);
    }
    return std::nullopt;
}

// How far `hz` lies from `referenceHz`, in cents (hundredths of an equal-tempered semitone).
inline double centsBetween(double hz, double referenceHz) {
    return 1200 * std::log2(hz / referenceHz);
}

// The normalized correlation of two stretches of the same length: 1 when one is the other
// scaled, 0 when they have nothing in common.
inline double correlation(std::span<const double> a, std::span<const double> b) {
    double product = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        product += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return aa > 0 && bb > 0 ? product / std::sqrt(aa * bb) : 0.0;
}

} // namespace plektaro::test
