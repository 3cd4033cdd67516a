#include <plektaro/core/formats/bmp_header.h>
#include <plektaro/core/formats/little_endian.h>
#include <plektaro/tests/support/byte_view.h>
#include <plektaro/tests/ui/scale_viewer/scale_viewer_test_files.h>
#include <plektaro/ui/scale_viewer/picture_loader.h>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

namespace plektaro::screens {

namespace {

using namespace testfiles;

QImage asRgb32(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

TEST(PictureLoader, DecodesWhatQtWritesAtEachDepthToTheSamePixels) {
    const QImage colour = quartered({37, 11}, Qt::red); // odd width: padded rows
    QImage palette = colour.convertToFormat(QImage::Format_Indexed8);
    QImage mono = colour.convertToFormat(QImage::Format_Mono);
    for (const QImage& image : {colour, palette, mono}) {
        SCOPED_TRACE(image.format());
        const PictureLoad load = decodePicture(encoded(image));
        ASSERT_TRUE(load.ok()) << qPrintable(load.reason);
        EXPECT_TRUE(load.reason.isEmpty());
        EXPECT_EQ(asRgb32(load.picture), asRgb32(image));
    }
}

// Rows stored top row first (a negative height) come out the right way up.
TEST(PictureLoader, ATopDownFileIsShownTheRightWayUp) {
    QByteArray bytes = encoded(quartered({4, 2}, Qt::red));
    // Swap the two rows of 12 bytes and say so in the header.
    const int pixels = 54;
    const QByteArray bottom = bytes.mid(pixels, 12);
    const QByteArray top = bytes.mid(pixels + 12, 12);
    bytes.replace(pixels, 24, top + bottom);
    putInt32(bytes, HeightAt, -2);
    const PictureLoad load = decodePicture(bytes);
    ASSERT_TRUE(load.ok()) << qPrintable(load.reason);
    EXPECT_EQ(asRgb32(load.picture), quartered({4, 2}, Qt::red));
}

TEST(PictureLoader, AFileThatPassesTheHeaderCheckButDoesNotDecodeIsRefused) {
    QByteArray bytes = encoded(quartered({4, 2}, Qt::red));
    bytes.append(QByteArray(12, '\0')); // room for the larger header below
    storeU32(test::bytesOf(bytes), 14, 52);
    storeU32(test::bytesOf(bytes), 10, 54 + 12);
    const PictureLoad load = decodePicture(bytes);
    if (load.ok())
        GTEST_SKIP() << "this Qt decodes 52-byte headers";
    EXPECT_EQ(load.reason, QStringLiteral("the picture data cannot be decoded"));
}

TEST(PictureLoader, ReadsThroughASymbolicLinkAndByAbsolutePath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage image = quartered({10, 6}, Qt::blue);
    writeFile(dir.filePath("real.bmp"), encoded(image));
    ASSERT_TRUE(QFile::link(dir.filePath("real.bmp"), dir.filePath("link.bmp")));
    for (const QString& path : {dir.filePath("real.bmp"), dir.filePath("link.bmp")}) {
        SCOPED_TRACE(qPrintable(path));
        const PictureLoad load = loadPicture(path);
        ASSERT_TRUE(load.ok()) << qPrintable(load.reason);
        EXPECT_EQ(asRgb32(load.picture), image);
    }
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere.bmp"), dir.filePath("dangling.bmp")));
    EXPECT_EQ(loadPicture(dir.filePath("dangling.bmp")).reason, QStringLiteral("file not found"));
}

// Every header byte set to a few telling values: the loader either refuses with a reason or
// gives a picture of the size the header states, never more than the limits. Run under the
// sanitizers this is a small fuzz of the check and the decoder behind it.
TEST(PictureLoader, NoSingleByteChangeInTheHeadersGetsPastTheChecksUnnoticed) {
    const QByteArray good = encoded(quartered({6, 3}, Qt::red), "BMP");
    const std::array<char, 6> values{0, 1, 0x10, 0x7F, char(0x80), char(0xFF)};
    constexpr int Headers = 54;
    for (int at = 0; at < Headers; ++at)
        for (char value : values) {
            QByteArray bytes = good;
            bytes[at] = value;
            const PictureLoad load = decodePicture(bytes);
            SCOPED_TRACE(::testing::Message() << "byte " << at << " = " << int(value));
            if (!load.ok()) {
                EXPECT_FALSE(load.reason.isEmpty());
                continue;
            }
            const qint32 height = readI32(test::bytesOf(bytes), HeightAt);
            EXPECT_EQ(load.picture.width(), readI32(test::bytesOf(bytes), WidthAt));
            EXPECT_EQ(load.picture.height(), height < 0 ? -height : height);
            EXPECT_LE(load.picture.width(), MaxBmpSide);
            EXPECT_LE(load.picture.height(), MaxBmpSide);
        }
}

} // namespace
} // namespace plektaro::screens
