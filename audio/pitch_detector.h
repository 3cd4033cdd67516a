#pragma once

// The tuner's ear: the pitch of one string heard through the microphone or the instrument input,
// read as the frequency of the string's first partial.
//
// Samples arrive in blocks of any size from the sound library's thread; every HopSeconds of
// them the detector analyses the last stretch of sound and updates its reading. Three stages:
//   - Cleaning. A high-pass below the lowest string, then mains hum taken out: while no string
//     sounds, the detector learns the average shape of one mains period, at 50 Hz and at 60 Hz,
//     keeping in step with the grid's own frequency, and subtracts the one heard, frozen, while a
//     string sounds. Hum and all its harmonics go, however close a harmonic lies to the string
//     (150 Hz is 3 Hz from D3), and the string itself is never filtered.
//   - Period. The normalised square difference of the last AnalysisSeconds (computed through an
//     FFT) and its first peak that is nearly as high as the highest: the string's period, not a
//     harmonic's. Its height is the clarity. Once a note is heard, the detector follows that
//     note's peak, so a string whose fundamental fades before its second harmonic does not jump
//     an octave.
//   - First partial. A string is stiff: its upper partials run sharp of whole multiples, and a
//     period measured from all of them reads sharp of the first partial (by half a cent on
//     average on a wound low string, by up to three at the pluck). So the reading comes from
//     the first partial alone: the phase of a Blackman-Harris windowed DFT at the period's
//     frequency, RefineCycles periods long, taken at every hop; the slope of that phase over the
//     last hops of the note is the partial's offset from the period's frequency. The DFT runs in
//     double on the time-domain samples (float measures the same on the tests' sounds, but its
//     phase count from the note's start loses a few ten-thousandths of a radian per hop after ten
//     seconds; double costs a few microseconds a hop). The FFT is kissfft's float one: it only
//     finds the period, which it needs to a few cents.
//
// A reading is given while the sound is loud and periodic enough (two gates, each opening at a
// higher threshold than the one at which it closes) and for HoldSeconds after, so that the display
// does not flicker between notes. Silence, noise and hum alone give none.
//
// Not thread-safe: push() and reading() are called on one thread (the sound library's), and the
// caller hands readings on to the screen.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace plektaro::audio {

struct PitchReading {
    double frequencyHz; // of the string's first partial
    double clarity;     // 0..1: how nearly the last stretch repeats at the period (1: exactly)
    double levelDbfs;   // RMS of the last stretch, 0 dBFS for a full-scale square wave
    bool held;          // the gates have closed: this is the last reading, kept for a moment
};

class PitchDetector {
public:
    // The pitches looked for: from above the 60 Hz mains (hum that is not yet learned must not
    // be a note) and below Drop C's low C (65.4 Hz), up to the top fret of the high E.
    static constexpr double LowestHz = 62.0;
    static constexpr double HighestHz = 1500.0;
    // Sample rates accepted; others throw std::invalid_argument.
    static constexpr double LowestRate = 8000.0;
    static constexpr double HighestRate = 192000.0;

    // An analysis every HopSeconds, over the last AnalysisSeconds: about three and a half periods
    // of the lowest string (D2), so that a pluck is heard within a few hops of its start.
    static constexpr double HopSeconds = 0.010;
    static constexpr double AnalysisSeconds = 0.045;
    // The first partial's DFT spans this many periods: its second partial then lies six bins
    // away, where the Blackman-Harris window's side lobes are 92 dB down.
    static constexpr double RefineCycles = 6.0;
    // The first partial's phase slope is fitted over at most this many hops (half a second): a
    // steady reading that still follows a tuning peg turned while the string rings.
    static constexpr int RefineHops = 50;

    // The gates. A note starts when both levels are reached and lasts while both stay above the
    // closing ones.
    static constexpr double OpenLevelDbfs = -60.0;
    static constexpr double CloseLevelDbfs = -66.0;
    static constexpr double OpenClarity = 0.90;
    static constexpr double CloseClarity = 0.75;
    static constexpr double HoldSeconds = 0.3;

    // Mains frequencies whose hum is taken out.
    static constexpr double MainsHz[] = {50.0, 60.0};

    // Everything push() needs is made here. Throws std::invalid_argument for a rate out of range.
    explicit PitchDetector(double sampleRate);
    ~PitchDetector();
    PitchDetector(const PitchDetector&) = delete;
    PitchDetector& operator=(const PitchDetector&) = delete;

    // Mono samples, full scale ±1. Allocates nothing, takes no lock: for the sound library's
    // thread. Each hop completed by these samples is analysed before push() returns.
    void push(std::span<const float> samples);

    // The reading as of the last analysis, or none while no note sounds (and no hold is left).
    std::optional<PitchReading> reading() const { return reading_; }

    double sampleRate() const { return rate_; }
    // Samples per analysis: pushing blocks of this size gives one analysis per push.
    std::size_t hopFrames() const { return hop_; }

private:
    struct Fft; // the autocorrelation's transforms; kissfft stays inside the .cpp

    // A mains period's average shape, learned while no string sounds: one nominal period in
    // whole samples, how many periods each sample has learned from, where the next input sample
    // falls in it (fractional) and how far that moves per sample (1 at the nominal frequency).
    struct HumShape {
        std::vector<float> shape;
        std::vector<std::uint16_t> learned;
        double at = 0.0;
        double step = 1.0;
        double left = 0.0; // energy a hop of input leaves when the shape is taken out, smoothed

        double valueAt(double position) const {
            const auto k = std::size_t(position);
            const double a = shape[k], b = shape[k + 1 == shape.size() ? 0 : k + 1];
            return a + (position - double(k)) * (b - a);
        }
        void advance() {
            at += step;
            if (at >= double(shape.size()))
                at -= double(shape.size());
        }
    };

    // A peak of the NSDF: its lag in samples (fractional) and its height.
    struct Peak {
        double lag;
        double value;
    };
    static constexpr std::size_t MaxKeyMaxima = 64;

    // One hop's first-partial phase, for the slope fit.
    struct PhasePoint {
        double time;  // the DFT window's start, in samples from the note's anchor
        double phase; // unwrapped, radians
        double weight;
    };

    // The note being followed.
    struct Note {
        bool sounding = false;
        double lag = 0.0;     // its period in samples, where the NSDF last found it
        double clarity = 0.0; // the NSDF's height there
        double frequencyHz = 0.0;
        bool refined = false; // frequencyHz is the first partial's, not the period's
        // The first partial's DFT: where it is taken, how long, the sample its phase is counted
        // from, and the earliest sample a window may start at (the note's onset).
        double referenceHz = 0.0;
        std::size_t refineLength = 0;
        std::int64_t anchor = 0;
        std::int64_t earliestStart = 0;
        std::array<PhasePoint, RefineHops> points{}; // a ring, newest last written
        int pointCount = 0;
        int newest = -1;
    };

    void takeHop();
    void learnHum(const std::array<double, 2>& start);
    void analyse();
    double rmsOf(std::int64_t from, std::size_t count) const;
    void computeNsdf();
    Peak peakAt(std::size_t lag) const;
    std::optional<Peak> firstClearPeak() const;
    std::optional<Peak> peakNear(double lag) const;
    void startNote(const Peak& peak);
    void anchorAt(double hz);
    void refine();
    float sampleAt(std::int64_t n) const { return ring_[std::size_t(n) & ringMask_]; }

    double rate_;
    std::size_t hop_;
    std::size_t window_; // samples the NSDF compares
    std::size_t minLag_;
    std::size_t maxLag_;
    std::size_t maxRefineLength_;

    // Input not yet a whole hop.
    std::vector<float> pending_;
    std::size_t pendingCount_ = 0;

    // The high-pass: a second-order Butterworth, its coefficients and last inputs and outputs.
    double hpB_[3]{};
    double hpA_[2]{};
    double hpX_[2]{};
    double hpY_[2]{};

    std::array<HumShape, 2> hum_;
    std::size_t humHeard_ = 0; // the shape taken out
    std::size_t freezeHops_;

    // The onset detector's view of the last hops (three: longer than a mains period, over
    // which what hum is left rises and falls), and the last onset's first loud sample.
    std::array<double, 3> recentHopRms_{};
    float previousHopPeak_ = 0.0f;
    std::size_t hopsSinceOnset_ = std::numeric_limits<std::size_t>::max() / 2;
    std::int64_t lastOnset_ = -1;
    std::size_t onsetSettle_; // samples

    // The cleaned signal: the last ringMask_ + 1 samples, of written_ so far.
    std::vector<float> ring_;
    std::size_t ringMask_;
    std::int64_t written_ = 0;

    std::unique_ptr<Fft> fft_;
    std::vector<double> nsdf_; // by lag, 0 .. maxLag_ + 1

    std::vector<double> refineWindow_;
    Note note_;
    std::size_t holdLeft_ = 0; // hops
    std::optional<PitchReading> reading_;
};

} // namespace plektaro::audio
