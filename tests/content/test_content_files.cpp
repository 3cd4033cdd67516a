// Everything the generator writes, read back from disk as the program and a listener meet it.

#include "core/formats/little_endian.h"
#include "core/scale_catalogue.h"
#include "core/tunings.h"
#include "tests/support/pitch_estimate.h"
#include "tools/content/content_writer.h"
#include "tools/content/scale_picture.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// A second and a half of the tone, past its attack.
constexpr test::Stretch AfterTheAttack{0.1, 1.5};

TEST_F(WrittenContent, EachSoundIsItsStringsNoteWithinHalfACent) {
    for (const Pitch& p : SoundPitches) {
        SCOPED_TRACE(p.file);
        const Sound sound = readSound(folder() / p.file);
        ASSERT_GT(sound.samples.size(), std::size_t(2 * 44100));
        const double measured =
            test::fundamentalHz(sound.samples, sound.sampleRate, AfterTheAttack);
        ASSERT_GT(measured, 0.0);
        EXPECT_LE(std::abs(test::centsBetween(measured, p.hz)), 0.5)
            << "measured " << measured << " Hz";
    }
}

} // namespace
} // namespace plektaro::content
