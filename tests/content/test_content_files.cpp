// Everything the generator writes, read back from disk as the program and a listener meet it.

#include "core/formats/little_endian.h"
#include "core/scale_catalogue.h"
#include "core/tunings.h"
#include "tools/content/content_writer.h"
#include "tools/content/scale_picture.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace plektaro::content {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string tagAt(const std::vector<std::uint8_t>& b, std::size_t at) {
    return {b.begin() + static_cast<std::ptrdiff_t>(at),
            b.begin() + static_cast<std::ptrdiff_t>(at + 4)};
}

class WrittenContent : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "plektaro-content-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = new fs::path(fs::path(pattern) / "out"); // also proves the folder is created
        count_ = writeContent(*folder_);
    }
    static void TearDownTestSuite() {
        fs::remove_all(folder_->parent_path());
        delete folder_;
        folder_ = nullptr;
    }
    static const fs::path& folder() { return *folder_; }

    static inline fs::path* folder_ = nullptr;
    static inline ContentCount count_;
};

TEST_F(WrittenContent, HoldsExactlyThePicturesTheCatalogueNamesAndTheNineSounds) {
    std::vector<std::string> expected;
    for (std::size_t s = 0; s < ScaleCount; ++s)
        for (std::size_t t = 0; t < TonicCount; ++t)
            expected.push_back(pictureFileName(s, t));
    for (const StringSoundRow& row : StringSounds)
        expected.emplace_back(row.file);
    std::sort(expected.begin(), expected.end());

    std::vector<std::string> found;
    for (const fs::directory_entry& e : fs::directory_iterator(folder()))
        found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
    EXPECT_EQ(count_.pictures, ScaleCount * TonicCount);
    EXPECT_EQ(count_.sounds, StringSounds.size());
}

TEST_F(WrittenContent, PicturesAreUncompressed24BitBitmapsOfThePictureBoxSize) {
    constexpr std::uint32_t HeadersSize = 14 + 40;
    constexpr std::uint32_t RowBytes = (PictureWidth * 3 + 3) / 4 * 4; // rows padded to 4 bytes
    for (std::size_t s = 0; s < ScaleCount; ++s) {
        for (std::size_t t = 0; t < TonicCount; ++t) {
            const std::string name = pictureFileName(s, t);
            SCOPED_TRACE(name);
            const std::vector<std::uint8_t> b = readBytes(folder() / name);
            ASSERT_GE(b.size(), HeadersSize);
            EXPECT_EQ(b[0], 'B');
            EXPECT_EQ(b[1], 'M');
            EXPECT_EQ(readU32(b, 2), b.size());     // file size
            EXPECT_EQ(readU32(b, 10), HeadersSize); // pixels right after the headers
            EXPECT_EQ(readU32(b, 14), 40u);         // info header size
            EXPECT_EQ(readU32(b, 18), std::uint32_t(PictureWidth));
            EXPECT_EQ(readU32(b, 22), std::uint32_t(PictureHeight)); // positive: bottom-up rows
            EXPECT_EQ(readU16(b, 26), 1u);                           // planes
            EXPECT_EQ(readU16(b, 28), 24u);                          // bits per pixel
            EXPECT_EQ(readU32(b, 30), 0u);                           // no compression
            EXPECT_EQ(b.size(), HeadersSize + RowBytes * PictureHeight);
        }
    }
}

// A point well inside a marker but clear of its note name.
QRgb markerFill(const QImage& picture, StringIndex string, int fret) {
    const QPoint p =
        ScalePicturePainter::markerCentre(string, fret) - QPoint(0, layout::MarkerRadius - 3);
    return picture.pixel(p);
}

TEST_F(WrittenContent, MarkersShowTheirKindAtTheirPlaceWithTheHighStringOnTop) {
    QImage picture;
    ASSERT_TRUE(picture.load(QString::fromStdString((folder() / "MajorC.bmp").string()), "BMP"));
    ASSERT_EQ(picture.size(), QSize(PictureWidth, PictureHeight));
    // C major on the A string (2): C at fret 3 is the root, D at 5 a scale note, C# at 4 none.
    EXPECT_EQ(markerFill(picture, 2, 3), RootColour);
    EXPECT_EQ(markerFill(picture, 2, 5), NoteColour);
    EXPECT_NE(markerFill(picture, 2, 4), RootColour);
    EXPECT_NE(markerFill(picture, 2, 4), NoteColour);
    // Open strings: low E is a scale note, and so is high E; both sit in the open column.
    EXPECT_EQ(markerFill(picture, 1, 0), NoteColour);
    EXPECT_EQ(markerFill(picture, 6, 0), NoteColour);
    // As in tablature the high E string is drawn on top, the low E at the bottom.
    EXPECT_LT(ScalePicturePainter::markerCentre(LastString, 1).y(),
              ScalePicturePainter::markerCentre(FirstString, 1).y());
    // B string (5) fret 1 is C, the root; G string (4) fret 1 is G#, not in C major.
    EXPECT_EQ(markerFill(picture, 5, 1), RootColour);
    EXPECT_NE(markerFill(picture, 4, 1), NoteColour);
}

struct Sound {
    std::vector<double> samples;
    int sampleRate = 0;
};

// Reads a WAV file the generator wrote, checking every field of its 44-byte header.
Sound readSound(const fs::path& path) {
    const std::vector<std::uint8_t> b = readBytes(path);
    Sound sound;
    EXPECT_GE(b.size(), 44u);
    if (b.size() < 44)
        return sound;
    EXPECT_EQ(tagAt(b, 0), "RIFF");
    EXPECT_EQ(readU32(b, 4), b.size() - 8);
    EXPECT_EQ(tagAt(b, 8), "WAVE");
    EXPECT_EQ(tagAt(b, 12), "fmt ");
    EXPECT_EQ(readU32(b, 16), 16u);        // format chunk size
    EXPECT_EQ(readU16(b, 20), 1u);         // PCM
    EXPECT_EQ(readU16(b, 22), 1u);         // mono
    EXPECT_EQ(readU32(b, 24), 44100u);     // sample rate
    EXPECT_EQ(readU32(b, 28), 44100u * 2); // bytes per second
    EXPECT_EQ(readU16(b, 32), 2u);         // bytes per frame
    EXPECT_EQ(readU16(b, 34), 16u);        // bits per sample
    EXPECT_EQ(tagAt(b, 36), "data");
    EXPECT_EQ(readU32(b, 40), b.size() - 44);
    sound.sampleRate = static_cast<int>(readU32(b, 24));
    for (std::size_t at = 44; at + 1 < b.size(); at += 2)
        sound.samples.push_back(static_cast<std::int16_t>(readU16(b, at)));
    return sound;
}

// The fundamental frequency of a pitched sound, in Hz.
// First the period, from the normalised autocorrelation of a short stretch after the attack:
// the first peak that is nearly as high as the highest is the period itself, not a multiple
// of it (a lower octave) nor a harmonic's period (a higher one). Then the exact frequency, as
// the peak of a Hann-windowed spectrum of a long stretch, searched near the period's frequency.
double fundamentalHz(const Sound& sound) {
    const std::vector<double>& x = sound.samples;
    const double rate = sound.sampleRate;
    const auto start = static_cast<std::size_t>(0.1 * rate);

    constexpr std::size_t Width = 8192;
    const auto shortestLag = static_cast<std::size_t>(rate / 1000.0);
    const auto longestLag = static_cast<std::size_t>(rate / 40.0);
    std::vector<double> r(longestLag + 2, 0.0);
    for (std::size_t lag = shortestLag; lag < r.size(); ++lag) {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (std::size_t n = start; n < start + Width; ++n) {
            xy += x[n] * x[n + lag];
            xx += x[n] * x[n];
            yy += x[n + lag] * x[n + lag];
        }
        r[lag] = xy / std::sqrt(xx * yy);
    }
    const double highest = *std::max_element(r.begin(), r.end());
    std::size_t peak = 0;
    for (std::size_t lag = shortestLag + 1; lag <= longestLag && peak == 0; ++lag)
        if (r[lag] > r[lag - 1] && r[lag] >= r[lag + 1] && r[lag] >= 0.9 * highest)
            peak = lag;
    if (peak == 0)
        return 0.0;
    const double bend = r[peak - 1] - 2.0 * r[peak] + r[peak + 1];
    const double period = double(peak) + 0.5 * (r[peak - 1] - r[peak + 1]) / bend;
    const double rough = rate / period;

    const auto length = static_cast<std::size_t>(1.5 * rate);
    const auto magnitude = [&](double hz) {
        const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi * hz / rate);
        std::complex<double> turn = 1.0;
        std::complex<double> sum = 0.0;
        for (std::size_t n = 0; n < length; ++n) {
            const double hann =
                0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(n) / double(length));
            sum += hann * x[start + n] * turn;
            turn *= step;
        }
        return std::abs(sum);
    };
    const double gridStep = rate / double(length) / 8.0;
    double best = rough;
    for (double hz = rough * 0.99; hz <= rough * 1.01; hz += gridStep)
        if (magnitude(hz) > magnitude(best))
            best = hz;
    // Golden-section search for the top of the peak.
    const double golden = (std::sqrt(5.0) - 1.0) / 2.0;
    double lo = best - gridStep, hi = best + gridStep;
    while (hi - lo > 1e-5) {
        const double a = hi - golden * (hi - lo);
        const double b = lo + golden * (hi - lo);
        if (magnitude(a) > magnitude(b))
            hi = b;
        else
            lo = a;
    }
    return (lo + hi) / 2.0;
}

struct Pitch {
    std::string_view file;
    double hz; // equal temperament, A4 = 440 Hz
};

// clang-format off
constexpr Pitch SoundPitches[] = {
    {"ook.wav",      82.4069}, // E2
    {"A.wav",       110.0000}, // A2
    {"d.wav",       146.8324}, // D3
    {"g.wav",       195.9977}, // G3
    {"b.wav",       246.9417}, // B3
    {"hie.wav",     329.6276}, // E4
    {"dropd.wav",    73.4162}, // D2
    {"dadgada.wav", 220.0000}, // A3
    {"dadgadd.wav", 293.6648}, // D4
};
// clang-format on

TEST_F(WrittenContent, SoundsArePcmMono16BitAt44100HzAndLastAboutThreeSeconds) {
    for (const StringSoundRow& row : StringSounds) {
        SCOPED_TRACE(row.file);
        const Sound sound = readSound(folder() / row.file);
        EXPECT_NEAR(double(sound.samples.size()) / 44100.0, 3.0, 0.1);
    }
}

TEST_F(WrittenContent, EachSoundIsItsStringsNoteWithinHalfACent) {
    for (const Pitch& p : SoundPitches) {
        SCOPED_TRACE(p.file);
        const Sound sound = readSound(folder() / p.file);
        ASSERT_GT(sound.samples.size(), std::size_t(2 * 44100));
        const double measured = fundamentalHz(sound);
        ASSERT_GT(measured, 0.0);
        const double cents = 1200.0 * std::log2(measured / p.hz);
        EXPECT_LE(std::abs(cents), 0.5) << "measured " << measured << " Hz";
    }
}

} // namespace
} // namespace plektaro::content
