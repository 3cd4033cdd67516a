#include <plektaro/audio/pitch_detector.h>

#include <kiss_fftr.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

namespace plektaro::audio {
namespace {

// Corner of the high-pass in front of everything: rumble, handling noise and DC go, while the
// lowest pitch looked for loses under a decibel.
inline constexpr double HighPassHz = 40.0;

// A mains period's shape is the running average of this many periods (a second at 50 Hz); the
// first periods heard are averaged evenly, so hum is gone a few tenths of a second in.
inline constexpr std::uint16_t HumMemoryPeriods = 50;
// The hum's loop: how much of the measured lead moves the shape at once, and how much goes into
// its rate; the rates it may take (0.4 %: 0.2 Hz either side of 50 Hz, more than any grid
// strays); and how far a shape must stand above what it leaves before it is followed.
inline constexpr double HumPhaseGain = 0.3;
inline constexpr double HumRateGain = 0.02;
inline constexpr double HumRateRange = 0.004;
inline constexpr double HumLockRatio = 4.0;
// After a sudden rise in level the hum's shape is frozen at least this long, so that the start
// of a note, before it is recognised, is not learned as hum.
inline constexpr double FreezeAfterOnsetSeconds = 0.2;

// A hop whose RMS is this many times that of each of the hops before (6 dB) starts a sound. Its
// first sample is the first louder than the hop before's peak, or reaching OnsetPeakFraction of
// its own.
inline constexpr double OnsetRise = 2.0;
inline constexpr double OnsetPeakFraction = 0.25;

// The peak picking of the normalised square difference: the first peak at least this fraction
// of the highest is the period. Lower and a strong second harmonic wins; higher and noise does.
inline constexpr double PeakFraction = 0.9;
// A followed note's peak is looked for this far (as a ratio of lags) from where it last was:
// a tuning peg turned fast moves it by less in a hop.
inline constexpr double FollowRatio = 1.03;
// The first partial's DFT starts this long after an onset: the pluck's own noise has died down.
inline constexpr double OnsetSettleSeconds = 0.010;
// A new sound must have lasted this many of its periods before it is named: with fewer, the
// analysed stretch is mostly the silence before it.
inline constexpr double PeriodsBeforeNaming = 3.0;
// Two pitches this close (in cents) are the same note; further apart, a new one.
inline constexpr double SameNoteCents = 50.0;
// The first partial's DFT is moved to the partial when the two lie further apart than this.
inline constexpr double ReanchorCents = 20.0;

// The 4-term Blackman-Harris window: side lobes 92 dB down, main lobe four bins each side.
inline constexpr double BlackmanHarris[] = {0.35875, 0.48829, 0.14128, 0.01168};

double decibels(double rms) {
    constexpr double Floor = 1e-10; // -200 dBFS stands for silence
    return 20.0 * std::log10(std::max(rms, Floor));
}

double linear(double dbfs) {
    return std::pow(10.0, dbfs / 20.0);
}

double centsBetween(double hz, double referenceHz) {
    return 1200.0 * std::log2(hz / referenceHz);
}

} // namespace

struct PitchDetector::Fft {
    explicit Fft(std::size_t size)
        : size(size)
        , forward(kiss_fftr_alloc(int(size), 0, nullptr, nullptr))
        , inverse(kiss_fftr_alloc(int(size), 1, nullptr, nullptr))
        , time(size)
        , spectrum(size / 2 + 1) {
        if (!forward || !inverse)
            throw std::bad_alloc();
    }
    ~Fft() {
        kiss_fftr_free(forward);
        kiss_fftr_free(inverse);
    }
    Fft(const Fft&) = delete;
    Fft& operator=(const Fft&) = delete;

    std::size_t size;
    kiss_fftr_cfg forward;
    kiss_fftr_cfg inverse;
    std::vector<kiss_fft_scalar> time;
    std::vector<kiss_fft_cpx> spectrum;
};

PitchDetector::PitchDetector(double sampleRate)
    : rate_(sampleRate) {
    if (!(sampleRate >= LowestRate && sampleRate <= HighestRate))
        throw std::invalid_argument("pitch detector: sample rate out of range: " +
                                    std::to_string(sampleRate));
    hop_ = std::size_t(std::lround(HopSeconds * rate_));
    window_ = std::size_t(std::lround(AnalysisSeconds * rate_));
    minLag_ = std::size_t(std::floor(rate_ / HighestHz));
    maxLag_ = std::size_t(std::ceil(rate_ / LowestHz));
    maxRefineLength_ = std::size_t(std::ceil(RefineCycles * rate_ / LowestHz));

    pending_.resize(hop_);

    // Second-order Butterworth high-pass by the bilinear transform.
    const double k = std::tan(std::numbers::pi * HighPassHz / rate_);
    const double norm = 1.0 / (1.0 + std::numbers::sqrt2 * k + k * k);
    hpB_[0] = norm;
    hpB_[1] = -2.0 * norm;
    hpB_[2] = norm;
    hpA_[0] = 2.0 * (k * k - 1.0) * norm;
    hpA_[1] = (1.0 - std::numbers::sqrt2 * k + k * k) * norm;

    for (std::size_t i = 0; i < hum_.size(); ++i) {
        const auto period = std::size_t(std::lround(rate_ / MainsHz[i]));
        hum_[i].shape.assign(period, 0.0f);
        hum_[i].learned.assign(period, 0);
    }
    freezeHops_ = std::size_t(std::ceil(FreezeAfterOnsetSeconds / HopSeconds));
    onsetSettle_ = std::size_t(std::lround(OnsetSettleSeconds * rate_));

    ring_.assign(std::bit_ceil(std::max(window_, maxRefineLength_) + hop_), 0.0f);
    ringMask_ = ring_.size() - 1;

    fft_ = std::make_unique<Fft>(std::bit_ceil(window_ + maxLag_ + 2));
    nsdf_.assign(maxLag_ + 2, 0.0);
    refineWindow_.assign(maxRefineLength_, 0.0);
}

PitchDetector::~PitchDetector() = default;

void PitchDetector::push(std::span<const float> samples) {
    while (!samples.empty()) {
        const std::size_t take = std::min(samples.size(), hop_ - pendingCount_);
        std::copy_n(samples.begin(), take, pending_.begin() + std::ptrdiff_t(pendingCount_));
        pendingCount_ += take;
        samples = samples.subspan(take);
        if (pendingCount_ == hop_) {
            pendingCount_ = 0;
            takeHop();
            analyse();
        }
    }
}

// The pending hop high-passed (in place, for the hum's learning), its hum subtracted, into the
// ring; then the hum learned from it if nothing sounds.
void PitchDetector::takeHop() {
    std::array<double, 2> humStart{};
    for (std::size_t i = 0; i < hum_.size(); ++i)
        humStart[i] = hum_[i].at;

    double energy = 0.0;
    float peak = 0.0f;
    const std::int64_t first = written_;
    for (float& sample : pending_) {
        const double x = sample;
        const double y = hpB_[0] * x + hpB_[1] * hpX_[0] + hpB_[2] * hpX_[1] - hpA_[0] * hpY_[0] -
                         hpA_[1] * hpY_[1];
        hpX_[1] = hpX_[0];
        hpX_[0] = x;
        hpY_[1] = hpY_[0];
        hpY_[0] = y;
        sample = float(y);

        const float clean = sample - float(hum_[humHeard_].valueAt(hum_[humHeard_].at));
        for (HumShape& h : hum_)
            h.advance();
        ring_[std::size_t(written_++) & ringMask_] = clean;
        energy += double(clean) * clean;
        peak = std::max(peak, std::abs(clean));
    }

    // A sudden rise in level: a string plucked.
    const double rms = std::sqrt(energy / double(hop_));
    const double before = *std::max_element(recentHopRms_.begin(), recentHopRms_.end());
    if (rms > OnsetRise * before && rms > linear(CloseLevelDbfs)) {
        const float stand =
            std::min(peak, std::max(float(OnsetPeakFraction) * peak, previousHopPeak_));
        std::int64_t n = first;
        while (std::abs(sampleAt(n)) < stand)
            ++n;
        lastOnset_ = n;
        hopsSinceOnset_ = 0;
    } else {
        ++hopsSinceOnset_;
    }
    std::rotate(recentHopRms_.begin(), recentHopRms_.begin() + 1, recentHopRms_.end());
    recentHopRms_.back() = rms;
    previousHopPeak_ = peak;

    if (!note_.sounding && holdLeft_ == 0 && hopsSinceOnset_ >= freezeHops_)
        learnHum(humStart);
}

// Each shape learns the high-passed input on its own, and the one that leaves less of it is the
// mains heard. (Learning one from what the other leaves would let the wrong one take a share
// of the hum, and give it back only slowly.) A shape that holds a hum also follows the mains'
// own frequency, which wanders a few hundredths of a hertz from its nominal one: the input's lead
// on the shape, measured along the shape's slope, steers where the shape is read and how fast
// it is gone through (a second-order loop), so that it stays in step while a note freezes it.
void PitchDetector::learnHum(const std::array<double, 2>& start) {
    for (std::size_t i = 0; i < hum_.size(); ++i) {
        HumShape& h = hum_[i];
        double at = start[i];
        const std::size_t period = h.shape.size();
        double left = 0.0, lead = 0.0, slope = 0.0, shapeEnergy = 0.0;
        for (float x : pending_) {
            const auto k = std::size_t(at);
            const double fraction = at - double(k);
            const double a = h.shape[k], b = h.shape[(k + 1) % period];
            const double error = x - (a + fraction * (b - a));
            left += error * error;
            lead += error * (b - a);
            slope += (b - a) * (b - a);
            shapeEnergy += a * a;

            const std::size_t nearest = fraction < 0.5 ? k : (k + 1) % period;
            std::uint16_t& count = h.learned[nearest];
            count = std::min<std::uint16_t>(count + 1, HumMemoryPeriods);
            h.shape[nearest] += (x - h.shape[nearest]) / float(count);
            at += h.step;
            if (at >= double(period))
                at -= double(period);
        }
        h.left += (left - h.left) / double(HumMemoryPeriods);
        // Only a shape that stands well above what it leaves has a slope worth following.
        if (shapeEnergy > HumLockRatio * left && slope > 0.0) {
            const double shift = std::clamp(lead / slope, -1.0, 1.0); // samples
            h.at += HumPhaseGain * shift;
            h.at = std::fmod(h.at + double(period), double(period));
            h.step = std::clamp(h.step + HumRateGain * shift / double(hop_), 1.0 - HumRateRange,
                                1.0 + HumRateRange);
        }
    }
    humHeard_ = hum_[1].left < hum_[0].left ? 1 : 0;
}

double PitchDetector::rmsOf(std::int64_t from, std::size_t count) const {
    double energy = 0.0;
    for (std::int64_t n = from; n < from + std::int64_t(count); ++n)
        energy += double(sampleAt(n)) * sampleAt(n);
    return std::sqrt(energy / double(count));
}

// The normalised square difference of the last window_ samples x_0 .. x_{W-1}, for each lag t:
//   nsdf(t) = 2 r(t) / m(t),  r(t) = sum_j x_j x_{j+t},  m(t) = sum_j (x_j^2 + x_{j+t}^2),
// sums over j = 0 .. W-1-t. It is 1 where the stretch repeats exactly after t samples, and lies
// in [-1, 1]. r comes from the FFT (zero-padded, so it does not wrap), m by one running sum.
void PitchDetector::computeNsdf() {
    Fft& f = *fft_;
    const std::int64_t from = written_ - std::int64_t(window_);
    std::fill(f.time.begin(), f.time.end(), 0.0f);
    for (std::size_t j = 0; j < window_; ++j)
        f.time[j] = sampleAt(from + std::int64_t(j));
    kiss_fftr(f.forward, f.time.data(), f.spectrum.data());
    for (kiss_fft_cpx& c : f.spectrum) {
        c.r = c.r * c.r + c.i * c.i;
        c.i = 0.0f;
    }
    kiss_fftri(f.inverse, f.spectrum.data(), f.time.data());

    double m = 0.0;
    for (std::size_t j = 0; j < window_; ++j) {
        const double x = sampleAt(from + std::int64_t(j));
        m += 2.0 * x * x;
    }
    const double scale = 2.0 / double(f.size); // the inverse transform leaves out the 1/size
    for (std::size_t t = 0; t < nsdf_.size(); ++t) {
        if (t > 0) {
            const double leaving = sampleAt(from + std::int64_t(t) - 1);
            const double end = sampleAt(from + std::int64_t(window_ - t));
            m -= leaving * leaving + end * end;
        }
        nsdf_[t] = m > 0.0 ? scale * double(f.time[t]) / m : 0.0;
    }
}

// The top of the NSDF's peak at whole lag t, by a parabola through t - 1, t, t + 1.
PitchDetector::Peak PitchDetector::peakAt(std::size_t t) const {
    const double before = nsdf_[t - 1], here = nsdf_[t], after = nsdf_[t + 1];
    const double bend = before - 2.0 * here + after;
    if (bend >= 0.0)
        return {double(t), here};
    // Within half a lag of t when t is a local maximum; held there when noise bends it oddly.
    const double shift = std::clamp(0.5 * (before - after) / bend, -0.5, 0.5);
    return {double(t) + shift, here - 0.25 * (before - after) * shift};
}

// The period by the NSDF's key maxima (the highest point of each stretch where it is positive,
// after the first time it goes negative): the first one at least PeakFraction of the highest.
// None without a positive stretch within the lags looked for.
std::optional<PitchDetector::Peak> PitchDetector::firstClearPeak() const {
    std::size_t t = 1;
    while (t <= maxLag_ && nsdf_[t] > 0.0)
        ++t;
    std::array<Peak, MaxKeyMaxima> keys{};
    std::size_t count = 0;
    double highest = 0.0;
    while (t <= maxLag_ && count < keys.size()) {
        while (t <= maxLag_ && nsdf_[t] <= 0.0)
            ++t;
        std::size_t top = 0;
        for (; t <= maxLag_ && nsdf_[t] > 0.0; ++t)
            if (t >= minLag_ && (top == 0 || nsdf_[t] > nsdf_[top]))
                top = t;
        // The top must be a peak: not the edge of a stretch cut off at the shortest or the
        // longest lag looked for.
        if (top != 0 && nsdf_[top] >= nsdf_[top - 1] && nsdf_[top] >= nsdf_[top + 1]) {
            keys[count++] = peakAt(top);
            highest = std::max(highest, keys[count - 1].value);
        }
    }
    for (std::size_t k = 0; k < count; ++k)
        if (keys[k].value >= PeakFraction * highest)
            return keys[k];
    return std::nullopt;
}

// The local maximum of the NSDF nearest to `lag`, if one lies within FollowRatio of it. The
// nearest rather than the highest: as a string fades into noise or hum, its peak can grow
// shoulders, and a shoulder is not the period.
std::optional<PitchDetector::Peak> PitchDetector::peakNear(double lag) const {
    const auto lo = std::max(minLag_, std::size_t(std::floor(lag / FollowRatio)));
    const auto hi = std::min(maxLag_, std::size_t(std::ceil(lag * FollowRatio)));
    std::optional<Peak> best;
    for (std::size_t t = std::max<std::size_t>(lo, 1); t <= hi; ++t)
        if (nsdf_[t] > nsdf_[t - 1] && nsdf_[t] >= nsdf_[t + 1]) {
            const Peak p = peakAt(t);
            if (!best || std::abs(p.lag - lag) < std::abs(best->lag - lag))
                best = p;
        }
    return best;
}

void PitchDetector::analyse() {
    const double level = decibels(rmsOf(written_ - std::int64_t(window_), window_));
    computeNsdf();
    const std::optional<Peak> candidate = firstClearPeak();

    const bool onsetNow = hopsSinceOnset_ == 0;
    // Whether the analysed stretch still holds the last onset: the sound is new, and its period
    // is chosen afresh rather than followed.
    const bool fresh = lastOnset_ >= 0 && written_ - lastOnset_ < std::int64_t(window_ + hop_);
    const auto canName = [&](const Peak& p) {
        const bool longEnough =
            !fresh || double(written_ - lastOnset_) >= PeriodsBeforeNaming * p.lag;
        return longEnough && p.value >= OpenClarity && level >= OpenLevelDbfs;
    };

    if (note_.sounding) {
        if (onsetNow) {
            // Plucked again: the partial's phase starts anew.
            note_.earliestStart = lastOnset_ + std::int64_t(onsetSettle_);
            note_.pointCount = 0;
        }
        const bool another = fresh && candidate && canName(*candidate) &&
                             std::abs(centsBetween(candidate->lag, note_.lag)) > SameNoteCents;
        const std::optional<Peak> followed = peakNear(rate_ / note_.frequencyHz);
        if (another) {
            startNote(*candidate);
        } else if (followed && followed->value >= CloseClarity && level >= CloseLevelDbfs) {
            note_.lag = followed->lag;
            note_.clarity = followed->value;
        } else {
            note_.sounding = false;
            holdLeft_ = std::size_t(std::lround(HoldSeconds / HopSeconds));
        }
    }
    if (!note_.sounding && candidate && canName(*candidate))
        startNote(*candidate);

    if (note_.sounding) {
        refine();
        reading_ = PitchReading{note_.frequencyHz, note_.clarity, level, false};
    } else if (holdLeft_ > 0) {
        --holdLeft_;
        if (reading_)
            reading_->held = true;
    } else {
        reading_.reset();
    }
}

// A note starts at `peak`. If it is the note just shown (a string plucked again, whose attack
// blurred its period for a moment), the reading goes on from the last one.
void PitchDetector::startNote(const Peak& peak) {
    const double hz = rate_ / peak.lag;
    const bool resumed =
        reading_ && std::abs(centsBetween(hz, reading_->frequencyHz)) < SameNoteCents;
    note_.sounding = true;
    note_.lag = peak.lag;
    note_.clarity = peak.value;
    note_.earliestStart = lastOnset_ >= 0 && written_ - lastOnset_ < std::int64_t(ring_.size())
                              ? lastOnset_ + std::int64_t(onsetSettle_)
                              : std::numeric_limits<std::int64_t>::min();
    note_.refined = resumed;
    note_.frequencyHz = resumed ? reading_->frequencyHz : hz;
    holdLeft_ = 0;
    anchorAt(note_.frequencyHz);
}

// Takes the first partial's DFT at `hz` from now on, RefineCycles of its periods long.
void PitchDetector::anchorAt(double hz) {
    note_.referenceHz = hz;
    note_.refineLength =
        std::min(maxRefineLength_, std::size_t(std::lround(RefineCycles * rate_ / hz)));
    note_.anchor = written_;
    note_.pointCount = 0;
    const double step = 2.0 * std::numbers::pi / double(note_.refineLength);
    for (std::size_t n = 0; n < note_.refineLength; ++n) {
        const double a = step * double(n);
        refineWindow_[n] = BlackmanHarris[0] - BlackmanHarris[1] * std::cos(a) +
                           BlackmanHarris[2] * std::cos(2.0 * a) -
                           BlackmanHarris[3] * std::cos(3.0 * a);
    }
}

// The first partial: this hop's windowed DFT at the reference frequency, its phase counted from
// the note's anchor, then the phase's slope over the note's last hops. A partial at f turns the
// phase by 2 pi (f - reference) per second, whatever the window, the decay or any filter in front
// (those only add a constant).
void PitchDetector::refine() {
    // Until the partial's phase has been read twice the DFT follows the period, and the reading
    // is the period's; or, on a string plucked again or a partial the DFT has just moved to, the
    // last reading of the partial, which is closer.
    const double coarseHz = rate_ / note_.lag;
    const double meanwhileHz = note_.refined ? note_.frequencyHz : coarseHz;
    if (note_.pointCount < 2 && std::abs(centsBetween(coarseHz, note_.referenceHz)) > ReanchorCents)
        anchorAt(coarseHz);

    const std::size_t length = note_.refineLength;
    const std::int64_t start = written_ - std::int64_t(length);
    if (start < note_.earliestStart) {
        note_.frequencyHz = meanwhileHz;
        return;
    }
    const double omega = 2.0 * std::numbers::pi * note_.referenceHz / rate_;
    std::complex<double> turn = std::polar(1.0, -omega * double(start - note_.anchor));
    const std::complex<double> step = std::polar(1.0, -omega);
    std::complex<double> sum;
    for (std::size_t n = 0; n < length; ++n) {
        sum += refineWindow_[n] * double(sampleAt(start + std::int64_t(n))) * turn;
        turn *= step;
    }

    double phase = std::arg(sum);
    if (note_.pointCount > 0) {
        const double last = note_.points[std::size_t(note_.newest)].phase;
        phase = last + std::remainder(phase - last, 2.0 * std::numbers::pi);
    }
    note_.newest = (note_.newest + 1) % RefineHops;
    note_.points[std::size_t(note_.newest)] = {double(start - note_.anchor), phase, std::norm(sum)};
    note_.pointCount = std::min(note_.pointCount + 1, RefineHops);
    if (note_.pointCount < 2) {
        note_.frequencyHz = meanwhileHz;
        return;
    }

    // Weighted least squares: each hop's phase counts by its power.
    double w = 0.0, wt = 0.0, wp = 0.0;
    const auto point = [this](int k) -> const PhasePoint& { // k = 0: the newest
        return note_.points[std::size_t((note_.newest - k + RefineHops) % RefineHops)];
    };
    for (int k = 0; k < note_.pointCount; ++k) {
        const PhasePoint& p = point(k);
        w += p.weight;
        wt += p.weight * p.time;
        wp += p.weight * p.phase;
    }
    const double meanTime = wt / w, meanPhase = wp / w;
    double stt = 0.0, stp = 0.0;
    for (int k = 0; k < note_.pointCount; ++k) {
        const PhasePoint& p = point(k);
        stt += p.weight * (p.time - meanTime) * (p.time - meanTime);
        stp += p.weight * (p.time - meanTime) * (p.phase - meanPhase);
    }
    const double slope = stp / stt; // radians per sample
    note_.frequencyHz = note_.referenceHz + slope * rate_ / (2.0 * std::numbers::pi);
    note_.refined = true;
    if (std::abs(centsBetween(note_.frequencyHz, note_.referenceHz)) > ReanchorCents)
        anchorAt(note_.frequencyHz);
}

} // namespace plektaro::audio
