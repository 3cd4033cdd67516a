// The tuner's ear: readings of plucked strings, alone and among noise and mains hum, against the
// first partial the sound was made with.

#include "audio/pitch_detector.h"
#include "core/pitch.h"
#include "core/tunings.h"
#include "tests/support/string_tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// Every allocation of the test program passes here, so that a test can count those made while it
// watches.
namespace {
std::atomic<bool> countingAllocations{false};
std::atomic<int> allocationsCounted{0};
} // namespace

void* operator new(std::size_t size) {
    if (countingAllocations)
        ++allocationsCounted;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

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

// 20 dB below the string: white noise, or hum with its harmonics.
constexpr double CompanyUnderStringDb = 20.0;

void addCompany(std::vector<double>& x, const StringTone& tone, Company company) {
    const double rms = test::toneRms(x, tone) / test::decibelsToRatio(CompanyUnderStringDb);
    switch (company) {
    case Company::Alone:
        break;
    case Company::WhiteNoise:
        test::addWhiteNoise(x, rms, tone.seed + 1000);
        break;
    case Company::Hum50:
        test::addHum(x, tone.sampleRate, 50.0, rms);
        break;
    case Company::Hum60:
        test::addHum(x, tone.sampleRate, 60.0, rms);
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

} // namespace
} // namespace plektaro::audio
