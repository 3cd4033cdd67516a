// Everything the generator writes, read back from disk as the program and a listener meet it.

#include <plektaro/core/formats/little_endian.h>
#include <plektaro/core/scale_catalogue.h>
#include <plektaro/core/tunings.h>
#include <plektaro/tests/support/pitch_estimate.h>
#include <plektaro/tools/content/content_writer.h>
#include <plektaro/tools/content/scale_model.h>
#include <plektaro/tools/content/scale_picture.h>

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

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> found;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

TEST_F(WrittenContent, HoldsExactlyThePicturesTheCatalogueNamesTheNineSoundsAndTheLeftHandedSet) {
    std::vector<std::string> pictures;
    for (std::size_t s = 0; s < ScaleCount; ++s)
        for (std::size_t t = 0; t < TonicCount; ++t)
            pictures.push_back(pictureFileName(s, t));
    std::vector<std::string> expected = pictures;
    for (const StringSoundRow& row : StringSounds)
        expected.emplace_back(row.file);
    expected.emplace_back(LeftHandedPictureFolder);
    std::sort(expected.begin(), expected.end());
    std::sort(pictures.begin(), pictures.end());

    EXPECT_EQ(namesIn(folder()), expected);
    EXPECT_EQ(namesIn(folder() / LeftHandedPictureFolder), pictures);
    EXPECT_EQ(count_.pictures, ScaleCount * TonicCount);
    EXPECT_EQ(count_.leftHandedPictures, ScaleCount * TonicCount);
    EXPECT_EQ(count_.sounds, StringSounds.size());
}

TEST_F(WrittenContent, PicturesAreUncompressed24BitBitmapsOfThePictureBoxSize) {
    constexpr std::uint32_t HeadersSize = 14 + 40;
    constexpr std::uint32_t RowBytes = (PictureWidth * 3 + 3) / 4 * 4; // rows padded to 4 bytes
    for (std::size_t s = 0; s < ScaleCount; ++s) {
        for (std::size_t t = 0; t < TonicCount; ++t) {
            for (const Handedness hand : {Handedness::Right, Handedness::Left}) {
                const std::string name = pictureFacing(pictureFileName(s, t), hand);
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
}

// A point well inside a marker but clear of its note name.
QRgb markerFill(const QImage& picture, StringIndex string, int fret,
                Handedness hand = Handedness::Right) {
    const QPoint p =
        ScalePicturePainter::markerCentre(string, fret, hand) - QPoint(0, layout::MarkerRadius - 3);
    return picture.pixel(p);
}

QImage readPicture(const fs::path& path) {
    QImage picture;
    EXPECT_TRUE(picture.load(QString::fromStdString(path.string()), "BMP")) << path;
    return picture.convertToFormat(QImage::Format_RGB32);
}

// Whether (x, y) lies within the square a marker of `diagram` covers in the picture facing
// `hand`.
bool onAMarker(const ScaleDiagram& diagram, Handedness hand, int x, int y) {
    constexpr int Half = layout::MarkerRadius + 1;
    return std::any_of(diagram.marks.begin(), diagram.marks.end(), [&](const Mark& m) {
        const QPoint c = ScalePicturePainter::markerCentre(m.string, m.fret, hand);
        return x >= c.x() - Half && x < c.x() + Half && y >= c.y() - Half && y < c.y() + Half;
    });
}

// Rows of the picture: the title and colour key above the board, the board with its strings,
// wires and markers, then the fret numbers, then the footer.
constexpr int BoardTop = layout::TopStringY - layout::StringSpacing / 2;
constexpr int BoardBottom =
    layout::TopStringY + (StringCount - 1) * layout::StringSpacing + layout::StringSpacing / 2 + 1;
constexpr int FooterTop = layout::FretNumberBaseline + 1;

// Left-handed, the fretboard is the right-handed one mirrored pixel for pixel, every marker at
// its mirrored place in its colour, while every text reads as it does right-handed: the title,
// key and footer lie where they lay, and a marker's note name is not mirrored.
TEST_F(WrittenContent, EveryLeftHandedPictureIsTheRightHandedOneWithTheFretboardMirrored) {
    constexpr int W = PictureWidth;
    constexpr int Inner = layout::MarkerRadius - 2; // inside the disc's outline
    for (std::size_t s = 0; s < ScaleCount; ++s) {
        for (std::size_t t = 0; t < TonicCount; ++t) {
            const std::string name = pictureFileName(s, t);
            SCOPED_TRACE(name);
            const QImage right = readPicture(folder() / name);
            const QImage left = readPicture(folder() / LeftHandedPictureFolder / name);
            ASSERT_EQ(left.size(), right.size());
            const ScaleDiagram diagram = diagramFor(s, t);

            int differing = 0;
            for (int y = 0; y < PictureHeight; ++y) {
                for (int x = 0; x < W; ++x) {
                    const bool text = y < BoardTop || y >= FooterTop;
                    const bool board = y < BoardBottom && x >= layout::StringSpacing &&
                                       x < W - layout::StringSpacing &&
                                       !onAMarker(diagram, Handedness::Right, W - 1 - x, y);
                    if (text)
                        differing += left.pixel(x, y) != right.pixel(x, y);
                    else if (board)
                        differing += left.pixel(x, y) != right.pixel(W - 1 - x, y);
                }
            }
            EXPECT_EQ(differing, 0) << "pixels off the mirror image, or off the texts";

            for (const Mark& m : diagram.marks) {
                SCOPED_TRACE(::testing::Message() << "string " << m.string << " fret " << m.fret);
                EXPECT_EQ(markerFill(left, m.string, m.fret, Handedness::Left),
                          m.root ? RootColour : NoteColour);
                // The disc with its name is the same picture in both, not its mirror image.
                const QPoint r = ScalePicturePainter::markerCentre(m.string, m.fret);
                const QPoint l =
                    ScalePicturePainter::markerCentre(m.string, m.fret, Handedness::Left);
                for (int dy = -Inner; dy < Inner; ++dy) {
                    for (int dx = -Inner; dx < Inner; ++dx) {
                        if (dx * dx + dy * dy >= Inner * Inner)
                            continue;
                        ASSERT_EQ(left.pixel(l + QPoint(dx, dy)), right.pixel(r + QPoint(dx, dy)))
                            << "at " << dx << ", " << dy << " from the centre";
                    }
                }
            }
        }
    }
    // The nut lies at the right: C major's open low E sits right of its root on the A string.
    EXPECT_GT(ScalePicturePainter::markerCentre(1, 0, Handedness::Left).x(),
              ScalePicturePainter::markerCentre(2, 3, Handedness::Left).x());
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
