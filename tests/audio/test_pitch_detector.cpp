// The tuner's ear: readings of plucked strings, alone and among noise and mains hum, against the
// first partial the sound was made with.

#include <plektaro/audio/pitch_detector.h>
#include <plektaro/core/pitch.h>
#include <plektaro/core/tunings.h>
#include <plektaro/tests/support/counting_heap.h>
#include <plektaro/tests/support/string_tone.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace plektaro::audio {
namespace {

using test::StringTone;

// The reading after each block pushed, and how many samples had been pushed then.
struct Heard {
    std::size_t samples;
    std::optional<PitchReading> reading;
};

std::vector<Heard> listen(PitchDetector& detector, std::span<const double> x, std::size_t block) {
    std::vector<Heard> heard;
    std::vector<float> chunk;
    for (std::size_t at = 0; at < x.size(); at += block) {
        const std::size_t count = std::min(block, x.size() - at);
        chunk.assign(x.begin() + std::ptrdiff_t(at), x.begin() + std::ptrdiff_t(at + count));
        detector.push(chunk);
        heard.push_back({at + count, detector.reading()});
    }
    return heard;
}

std::vector<Heard> listen(std::span<const double> x, double rate) {
    PitchDetector detector(rate);
    return listen(detector, x, detector.hopFrames());
}

double centsBetween(double hz, double referenceHz) {
    return 1200.0 * std::log2(hz / referenceHz);
}

// A reading is the right note when it lies nearer the first partial than a quarter-tone: any
// other note or octave is at least half a semitone further.
constexpr double RightNoteCents = 50.0;

// Readings are judged once the pluck has settled, from SettledSeconds after it on.
constexpr double SettledSeconds = 0.3;

// What the readings of a tone say about it, from its pluck on.
struct Verdict {
    double worstSettledCents = 0.0; // largest |error| against the first partial once settled
    int missingSettled = 0;         // hops without a reading once settled
    int wrongNotes = 0;             // readings, anywhere, off the first partial by RightNoteCents
};

Verdict judge(const std::vector<Heard>& heard, const StringTone& tone) {
    const std::size_t pluck = test::framesOf(tone.leadSeconds, tone.sampleRate);
    const std::size_t settled = pluck + test::framesOf(SettledSeconds, tone.sampleRate);
    Verdict v;
    for (const Heard& h : heard) {
        if (h.samples >= settled && !h.reading)
            ++v.missingSettled;
        if (!h.reading)
            continue;
        const double cents = centsBetween(h.reading->frequencyHz, tone.firstPartialHz);
        if (std::abs(cents) >= RightNoteCents)
            ++v.wrongNotes;
        if (h.samples >= settled)
            v.worstSettledCents = std::max(v.worstSettledCents, std::abs(cents));
    }
    return v;
}

// The open strings of the tuner's tunings, each note once, with a stiffness for its kind of
// string: a wound low string is the stiffest, a plain high one the least.
struct OpenString {
    MidiNote note;
    double stiffness;
};

std::vector<OpenString> openStrings() {
    std::set<MidiNote> notes;
    for (TuningId tuning : {TuningId::Standard, TuningId::DropD, TuningId::DADGAD})
        for (StringIndex string = FirstString; string <= LastString; ++string)
            notes.insert(openStringNote(tuning, string));
    std::vector<OpenString> strings;
    for (MidiNote note : notes)
        strings.push_back({note, note < 45 ? 1e-4 : note < 55 ? 5e-5 : 1e-5});
    return strings;
}

std::string noteName(MidiNote note) {
    constexpr const char* Names[] = {"C",  "Cs", "D",  "Ds", "E",  "F",
                                     "Fs", "G",  "Gs", "A",  "As", "B"};
    return Names[pitchClassOf(note)] + std::to_string(note / SemitonesPerOctave - 1);
}

// What the string is heard with.
enum class Company { Alone, WhiteNoise, Hum50, Hum60 };

// 20 dB below the string: white noise, or hum with its harmonics. The grid's frequency strays a
// little from its nominal one, and the hum with it.
constexpr double CompanyUnderStringDb = 20.0;
constexpr double Mains50Hz = 50.03;
constexpr double Mains60Hz = 59.97;

void addCompany(std::vector<double>& x, const StringTone& tone, Company company) {
    const double rms = test::toneRms(x, tone) / test::decibelsToRatio(CompanyUnderStringDb);
    switch (company) {
    case Company::Alone:
        break;
    case Company::WhiteNoise:
        test::addWhiteNoise(x, rms, tone.seed + 1000);
        break;
    case Company::Hum50:
        test::addHum(x, tone.sampleRate, Mains50Hz, rms);
        break;
    case Company::Hum60:
        test::addHum(x, tone.sampleRate, Mains60Hz, rms);
        break;
    }
}

struct AccuracyCase {
    OpenString string;
    double detuneCents;
    Company company;
    double sampleRate;
};

void PrintTo(const AccuracyCase& c, std::ostream* out) {
    *out << noteName(c.string.note) << " " << c.detuneCents << " cents, B " << c.string.stiffness
         << ", company " << int(c.company) << ", " << c.sampleRate << " Hz";
}

// Alone, the reading is the first partial within a tenth of a cent; among noise or hum, within
// half a cent.
double toleranceCents(Company company) {
    return company == Company::Alone ? 0.1 : 0.5;
}

class OpenStringAccuracy : public ::testing::TestWithParam<AccuracyCase> {};

TEST_P(OpenStringAccuracy, ReadsTheFirstPartialOnceSettledAndTheRightNoteThroughout) {
    const AccuracyCase& c = GetParam();
    StringTone tone;
    tone.firstPartialHz = frequencyOf(c.string.note) * std::exp2(c.detuneCents / 1200.0);
    tone.stiffness = c.string.stiffness;
    tone.sampleRate = c.sampleRate;
    tone.seconds = 1.5;
    tone.seed = std::uint32_t(c.string.note * 100 + int(c.detuneCents + 50));
    std::vector<double> x = test::pluckedTone(tone);
    addCompany(x, tone, c.company);

    const Verdict v = judge(listen(x, c.sampleRate), tone);
    EXPECT_EQ(v.wrongNotes, 0);
    EXPECT_EQ(v.missingSettled, 0);
    EXPECT_LE(v.worstSettledCents, toleranceCents(c.company));
}

constexpr double Detunings[] = {-45.0, -5.0, -1.0, -0.3, 0.0, 0.3, 1.0, 5.0, 45.0};
constexpr Company Companies[] = {Company::Alone, Company::WhiteNoise, Company::Hum50,
                                 Company::Hum60};

std::vector<AccuracyCase> accuracyCases() {
    std::vector<AccuracyCase> cases;
    for (const OpenString& string : openStrings())
        for (double cents : Detunings)
            for (Company company : Companies)
                cases.push_back({string, cents, company, 44100.0});
    return cases;
}

// At the other common rate: a low, a middle and a high string, slightly off and far off.
std::vector<AccuracyCase> accuracyCasesAt48k() {
    std::vector<AccuracyCase> cases;
    for (const OpenString& string : openStrings())
        if (string.note == 38 || string.note == 40 || string.note == 55 || string.note == 64)
            for (double cents : {-45.0, 0.3, 5.0})
                for (Company company : Companies)
                    cases.push_back({string, cents, company, 48000.0});
    return cases;
}

// E2_0p3CentsSharp_Hum50_44100
std::string caseName(const ::testing::TestParamInfo<AccuracyCase>& info) {
    const AccuracyCase& c = info.param;
    constexpr const char* CompanyNames[] = {"Alone", "WhiteNoise", "Hum50", "Hum60"};
    std::string cents = std::to_string(std::abs(c.detuneCents));
    cents.erase(cents.find_last_not_of("0.") + 1);
    std::replace(cents.begin(), cents.end(), '.', 'p');
    const std::string detune = c.detuneCents == 0.0  ? "InTune"
                               : c.detuneCents < 0.0 ? cents + "CentsFlat"
                                                     : cents + "CentsSharp";
    return noteName(c.string.note) + "_" + detune + "_" + CompanyNames[int(c.company)] + "_" +
           std::to_string(int(c.sampleRate));
}

INSTANTIATE_TEST_SUITE_P(At44k, OpenStringAccuracy, ::testing::ValuesIn(accuracyCases()), caseName);
INSTANTIATE_TEST_SUITE_P(At48k, OpenStringAccuracy, ::testing::ValuesIn(accuracyCasesAt48k()),
                         caseName);

// A low string heard through a small speaker or microphone: its first partial 20 dB under the
// second. Where the NSDF's half-period peak is nearly as high as the period's, the string is still
// read at its own octave, and still by its first partial.
class WeakFundamental : public ::testing::TestWithParam<MidiNote> {};

TEST_P(WeakFundamental, IsReadAtTheStringsOwnOctave) {
    StringTone tone;
    tone.firstPartialHz = frequencyOf(GetParam());
    tone.stiffness = 1e-4;
    tone.seconds = 1.5;
    tone.fundamentalUnderSecondDb = 20.0;
    const std::vector<double> x = test::pluckedTone(tone);
    const Verdict v = judge(listen(x, tone.sampleRate), tone);
    EXPECT_EQ(v.wrongNotes, 0);
    EXPECT_EQ(v.missingSettled, 0);
    EXPECT_LE(v.worstSettledCents, toleranceCents(Company::Alone));
}

INSTANTIATE_TEST_SUITE_P(LowStrings, WeakFundamental, ::testing::Values(40, 38),
                         [](const auto& info) { return noteName(info.param); });

// A low E left to ring until it fades into the noise floor: every reading up to the moment the
// gates close is E2, and once they have closed (and the hold is over) nothing is read again.
class FadingLowE : public ::testing::TestWithParam<std::optional<double>> {};

TEST_P(FadingLowE, NeverLeavesItsOctaveBeforeTheGateCloses) {
    StringTone tone;
    tone.firstPartialHz = frequencyOf(40);
    tone.stiffness = 1e-4;
    tone.decaySeconds = 6.0;
    tone.seconds = 8.0;
    tone.fundamentalUnderSecondDb = GetParam();
    std::vector<double> x = test::pluckedTone(tone);
    constexpr double NoiseFloorDbfs = -80.0;
    test::addWhiteNoise(x, test::decibelsToRatio(NoiseFloorDbfs), 5);

    const std::vector<Heard> heard = listen(x, tone.sampleRate);
    const auto pluck = test::framesOf(tone.leadSeconds, tone.sampleRate);
    const auto firstReading = std::find_if(heard.begin(), heard.end(),
                                           [](const Heard& h) { return h.reading.has_value(); });
    ASSERT_NE(firstReading, heard.end());
    const auto gateClosed = std::find_if(firstReading, heard.end(),
                                         [](const Heard& h) { return !h.reading.has_value(); });
    ASSERT_NE(gateClosed, heard.end()) << "the gates never closed";
    EXPECT_GT(gateClosed->samples, pluck + test::framesOf(3.0, tone.sampleRate))
        << "the string was lost while still well above the noise";
    for (auto h = firstReading; h != gateClosed; ++h)
        EXPECT_LT(std::abs(centsBetween(h->reading->frequencyHz, tone.firstPartialHz)),
                  RightNoteCents)
            << "at " << double(h->samples - pluck) / tone.sampleRate
            << " s: " << h->reading->frequencyHz << " Hz";
    EXPECT_TRUE(std::none_of(gateClosed, heard.end(),
                             [](const Heard& h) { return h.reading.has_value(); }));
}

INSTANTIATE_TEST_SUITE_P(FullAndWeakFundamental, FadingLowE,
                         ::testing::Values(std::nullopt, std::optional(20.0)),
                         [](const auto& info) {
                             return info.param ? std::string("WeakFundamental")
                                               : std::string("FullFundamental");
                         });

// What is not a string gives no reading at all: silence, noise, hum, each at a level the level
// gate alone would let through but silence.
struct NoStringCase {
    const char* name;
    double noiseDbfs; // -infinity: none
    double humHz;     // 0: none
    double humDbfs;
};

class NoString : public ::testing::TestWithParam<NoStringCase> {};

TEST_P(NoString, GivesNoReading) {
    const NoStringCase& c = GetParam();
    constexpr double Rate = 44100.0;
    std::vector<double> x(test::framesOf(3.0, Rate), 0.0);
    if (std::isfinite(c.noiseDbfs))
        test::addWhiteNoise(x, test::decibelsToRatio(c.noiseDbfs), 11);
    if (c.humHz > 0.0)
        test::addHum(x, Rate, c.humHz, test::decibelsToRatio(c.humDbfs));
    for (const Heard& h : listen(x, Rate))
        ASSERT_FALSE(h.reading) << "at " << double(h.samples) / Rate
                                << " s: " << h.reading->frequencyHz << " Hz, clarity "
                                << h.reading->clarity;
}

constexpr double NoNoise = -std::numeric_limits<double>::infinity();
// clang-format off
const NoStringCase NoStringCases[] = {
    {"Silence",              NoNoise, 0.0,       0.0  },
    {"LoudWhiteNoise",       -10.0,   0.0,       0.0  },
    {"QuietWhiteNoise",      -50.0,   0.0,       0.0  },
    {"Hum50",                NoNoise, Mains50Hz, -30.0},
    {"Hum60",                NoNoise, Mains60Hz, -30.0},
    {"Hum60InNoise",         -50.0,   Mains60Hz, -30.0},
    {"LoudHum50InLoudNoise", -20.0,   Mains50Hz, -10.0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Sounds, NoString, ::testing::ValuesIn(NoStringCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A string that keeps ringing, among noise 20 dB under its start: two seconds of readings stay
// within 0.2 cent either side of their middle, the display does not wander.
class HeldString : public ::testing::TestWithParam<MidiNote> {};

TEST_P(HeldString, ReadsSteadily) {
    constexpr double SteadyCents = 0.2;
    StringTone tone;
    tone.firstPartialHz = frequencyOf(GetParam());
    tone.decaySeconds = 12.0;
    tone.seconds = 2.0 + SettledSeconds;
    std::vector<double> x = test::pluckedTone(tone);
    addCompany(x, tone, Company::WhiteNoise);
    const std::size_t settled = test::framesOf(tone.leadSeconds + SettledSeconds, tone.sampleRate);
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (const Heard& h : listen(x, tone.sampleRate)) {
        if (h.samples < settled)
            continue;
        ASSERT_TRUE(h.reading);
        const double cents = centsBetween(h.reading->frequencyHz, tone.firstPartialHz);
        lowest = std::min(lowest, cents);
        highest = std::max(highest, cents);
    }
    EXPECT_LE(highest - lowest, 2.0 * SteadyCents) << "from " << lowest << " to " << highest;
}

INSTANTIATE_TEST_SUITE_P(OpenStrings, HeldString, ::testing::Values(38, 40, 45, 55, 64),
                         [](const auto& info) { return noteName(info.param); });

// From the pluck to the first reading within a cent of where the readings settle, counted in
// samples of the stream: a tenth of a second from A2 up, 0.15 s for the two lowest strings,
// whose periods are longest.
class Response : public ::testing::TestWithParam<OpenString> {};

TEST_P(Response, ReachesTheSettledReadingWithinItsTime) {
    constexpr double WithinCents = 1.0;
    const OpenString& string = GetParam();
    const double allowedSeconds = string.note < 45 ? 0.15 : 0.10;
    StringTone tone;
    tone.firstPartialHz = frequencyOf(string.note);
    tone.stiffness = string.stiffness;
    tone.seconds = 1.5;
    const std::vector<Heard> heard = listen(test::pluckedTone(tone), tone.sampleRate);

    const std::size_t pluck = test::framesOf(tone.leadSeconds, tone.sampleRate);
    std::vector<double> settled;
    for (const Heard& h : heard)
        if (h.samples >= pluck + test::framesOf(1.0, tone.sampleRate) && h.reading)
            settled.push_back(h.reading->frequencyHz);
    ASSERT_FALSE(settled.empty());
    std::nth_element(settled.begin(), settled.begin() + std::ptrdiff_t(settled.size() / 2),
                     settled.end());
    const double finalHz = settled[settled.size() / 2];
    const auto within = std::find_if(heard.begin(), heard.end(), [&](const Heard& h) {
        return h.reading && std::abs(centsBetween(h.reading->frequencyHz, finalHz)) <= WithinCents;
    });
    ASSERT_NE(within, heard.end());
    EXPECT_LE(within->samples - pluck, test::framesOf(allowedSeconds, tone.sampleRate));
}

INSTANTIATE_TEST_SUITE_P(OpenStrings, Response, ::testing::ValuesIn(openStrings()),
                         [](const auto& info) { return noteName(info.param.note); });

// The reading depends on the samples, not on how the sound library cuts them into blocks.
TEST(PitchDetector, ReadsTheSameWhateverTheBlockSize) {
    StringTone tone;
    tone.firstPartialHz = frequencyOf(45);
    tone.seconds = 1.0;
    std::vector<double> x = test::pluckedTone(tone);
    addCompany(x, tone, Company::WhiteNoise);

    PitchDetector byHops(tone.sampleRate);
    const std::size_t hop = byHops.hopFrames();
    const std::vector<Heard> reference = listen(byHops, x, hop);
    for (std::size_t block :
         {std::size_t(1), std::size_t(7), hop - 1, hop + 1, std::size_t(4096)}) {
        SCOPED_TRACE("blocks of " + std::to_string(block));
        PitchDetector detector(tone.sampleRate);
        for (const Heard& h : listen(detector, x, block)) {
            const std::size_t hops = h.samples / hop;
            const std::optional<PitchReading> expected =
                hops == 0 ? std::nullopt : reference[hops - 1].reading;
            ASSERT_EQ(h.reading.has_value(), expected.has_value()) << "at sample " << h.samples;
            if (expected) {
                ASSERT_EQ(h.reading->frequencyHz, expected->frequencyHz)
                    << "at sample " << h.samples;
            }
        }
    }
}

// The sound library's thread must never wait for the memory allocator.
TEST(PitchDetector, AllocatesNothingOnceMade) {
    StringTone tone;
    tone.firstPartialHz = frequencyOf(40);
    tone.seconds = 1.0;
    std::vector<double> x = test::pluckedTone(tone);
    addCompany(x, tone, Company::Hum50);
    const std::vector<float> samples(x.begin(), x.end());

    PitchDetector detector(tone.sampleRate);
    int readings = 0;
    const long heapCalls = test::heapCalls();
    for (std::size_t at = 0; at < samples.size(); at += 300) {
        detector.push(
            std::span(samples).subspan(at, std::min<std::size_t>(300, samples.size() - at)));
        readings += detector.reading().has_value();
    }
    EXPECT_EQ(test::heapCalls(), heapCalls);
    EXPECT_GT(readings, 0) << "nothing was heard, so nothing was shown";
}

// When the string is stopped the last reading stays, marked held, for HoldSeconds; then there is
// none.
TEST(PitchDetector, HoldsTheLastReadingBrieflyWhenTheStringStops) {
    StringTone tone;
    tone.firstPartialHz = frequencyOf(50);
    tone.seconds = 2.0;
    std::vector<double> x = test::pluckedTone(tone);
    const std::size_t stop = test::framesOf(tone.leadSeconds + 1.0, tone.sampleRate);
    std::fill(x.begin() + std::ptrdiff_t(stop), x.end(), 0.0);

    const std::vector<Heard> heard = listen(x, tone.sampleRate);
    const auto lastLive = std::find_if(
        heard.rbegin(), heard.rend(), [](const Heard& h) { return h.reading && !h.reading->held; });
    ASSERT_NE(lastLive, heard.rend());
    EXPECT_GE(lastLive->samples, stop) << "the string was lost before it was stopped";
    const auto held = std::count_if(heard.begin(), heard.end(),
                                    [](const Heard& h) { return h.reading && h.reading->held; });
    const auto holdHops = std::lround(PitchDetector::HoldSeconds / PitchDetector::HopSeconds);
    EXPECT_EQ(held, holdHops);
    for (auto h = heard.rbegin(); h != lastLive; ++h)
        if (h->reading) {
            EXPECT_EQ(h->reading->frequencyHz, lastLive->reading->frequencyHz);
        }
    EXPECT_FALSE(heard.back().reading);
}

// A string plucked while the one before still rings takes over within 0.15 s, with nothing
// between the two but their own notes, and half a second on is read as closely as among noise.
// (Sooner, the string before can pull the reading by most of a cent: E2's first partial lies a
// bin and a half from A2's in a DFT of six A2 periods, inside its main lobe.)
TEST(PitchDetector, ANewStringTakesOverFromTheOneRinging) {
    struct Pluck {
        MidiNote note;
        double atSeconds;
    };
    // Up a fourth, up a fourth again, and back down to the string still ringing.
    constexpr Pluck Plucks[] = {
        {40, 0.5},
        {45, 1.5},
        {50, 2.5},
        {45, 3.5}
    };
    constexpr double TakeOverSeconds = 0.15;
    constexpr double AmongOthersSettledSeconds = 0.5;
    constexpr double Rate = 44100.0;
    std::vector<double> x(test::framesOf(4.5, Rate), 0.0);
    for (const Pluck& p : Plucks) {
        StringTone tone;
        tone.firstPartialHz = frequencyOf(p.note);
        tone.leadSeconds = p.atSeconds;
        tone.seconds = 4.5 - p.atSeconds;
        tone.seed = std::uint32_t(p.note);
        const std::vector<double> string = test::pluckedTone(tone);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += string[i];
    }
    const std::vector<Heard> heard = listen(x, Rate);
    for (std::size_t k = 0; k < std::size(Plucks); ++k) {
        SCOPED_TRACE(noteName(Plucks[k].note) + " at " + std::to_string(Plucks[k].atSeconds));
        const std::size_t from = test::framesOf(Plucks[k].atSeconds, Rate);
        const std::size_t to =
            k + 1 < std::size(Plucks) ? test::framesOf(Plucks[k + 1].atSeconds, Rate) : x.size();
        const auto isNote = [](const PitchReading& r, MidiNote note) {
            return std::abs(centsBetween(r.frequencyHz, frequencyOf(note))) < RightNoteCents;
        };
        for (const Heard& h : heard) {
            if (h.samples <= from || h.samples > to)
                continue;
            const bool tookOver = h.samples >= from + test::framesOf(TakeOverSeconds, Rate);
            const double seconds = double(h.samples) / Rate;
            ASSERT_TRUE(h.reading || !tookOver) << "at " << seconds << " s";
            if (!h.reading)
                continue;
            const bool previous = k > 0 && isNote(*h.reading, Plucks[k - 1].note);
            EXPECT_TRUE(isNote(*h.reading, Plucks[k].note) || (!tookOver && previous))
                << "at " << seconds << " s: " << h.reading->frequencyHz << " Hz";
            if (h.samples >= from + test::framesOf(AmongOthersSettledSeconds, Rate)) {
                EXPECT_LE(
                    std::abs(centsBetween(h.reading->frequencyHz, frequencyOf(Plucks[k].note))),
                    toleranceCents(Company::WhiteNoise))
                    << "at " << seconds << " s";
            }
        }
    }
}

// The same string plucked again while it rings: the reading stays where it was, rather than
// showing the new pluck's period, a few cents off, until its first partial has been read.
TEST(PitchDetector, PluckingTheSameStringAgainKeepsTheReadingSteady) {
    constexpr double SteadyCents = 0.2;
    StringTone first;
    first.firstPartialHz = frequencyOf(40);
    first.stiffness = 1e-4;
    first.seconds = 2.5;
    StringTone again = first;
    again.leadSeconds = first.leadSeconds + 1.0;
    again.seconds = first.seconds - 1.0;
    again.seed = first.seed + 1;
    std::vector<double> x = test::pluckedTone(first);
    const std::vector<double> second = test::pluckedTone(again);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] += second[i];

    const std::size_t settled =
        test::framesOf(first.leadSeconds + SettledSeconds, first.sampleRate);
    for (const Heard& h : listen(x, first.sampleRate)) {
        if (h.samples < settled)
            continue;
        ASSERT_TRUE(h.reading) << "at sample " << h.samples;
        EXPECT_LE(std::abs(centsBetween(h.reading->frequencyHz, first.firstPartialHz)), SteadyCents)
            << "at " << double(h.samples) / first.sampleRate << " s";
    }
}

// Tuning: the peg turned while the string rings, bringing it up 30 cents in a second. The reading
// follows, some 0.3 s behind (the phase fit spans half a second), and settles within a tenth of a
// cent 0.6 s after the peg stops.
TEST(PitchDetector, FollowsAStringBeingTuned) {
    constexpr double FollowsWithinCents = 10.0;
    constexpr double SettlesSeconds = 0.6;
    StringTone tone;
    tone.firstPartialHz = frequencyOf(45);
    tone.seconds = 2.5;
    tone.decaySeconds = 8.0;
    tone.glideCents = -30.0;
    tone.glideSeconds = 1.0;
    const std::vector<double> x = test::pluckedTone(tone);

    for (const Heard& h : listen(x, tone.sampleRate)) {
        const double seconds = double(h.samples) / tone.sampleRate - tone.leadSeconds;
        if (seconds < SettledSeconds)
            continue;
        ASSERT_TRUE(h.reading) << "at " << seconds << " s";
        const double truth = tone.firstPartialHz * std::exp2(test::glideAt(tone, seconds) / 1200.0);
        const double behind = std::abs(centsBetween(truth, h.reading->frequencyHz));
        const double allowed = seconds < tone.glideSeconds + SettlesSeconds
                                   ? FollowsWithinCents
                                   : toleranceCents(Company::Alone);
        EXPECT_LE(behind, allowed) << "at " << seconds << " s";
    }
}

TEST(PitchDetector, RefusesSampleRatesItCannotWorkAt) {
    for (double rate : {0.0, -44100.0, 4000.0, 400000.0, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(rate);
        EXPECT_THROW(PitchDetector{rate}, std::invalid_argument);
    }
}

} // namespace
} // namespace plektaro::audio
