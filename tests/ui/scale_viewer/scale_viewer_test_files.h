#pragma once

// Picture files for the scale viewer's tests, written into the test's own folder.

#include <plektaro/core/formats/little_endian.h>
#include <plektaro/tests/support/byte_view.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

namespace plektaro::screens::testfiles {

// Byte offsets in a BMP file with a 40-byte info header.
inline constexpr int WidthAt = 18;
inline constexpr int HeightAt = 22;

// A picture with one colour per quarter, so that a shift, flip or scale would show.
inline QImage quartered(QSize size, QColor topLeft) {
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    image.fill(Qt::white);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (x < w && y < h)
                image.setPixelColor(x, y, topLeft);
            else if (x >= w && y >= h)
                image.setPixelColor(x, y, QColor(0, 0, 128));
            else if (x >= w)
                image.setPixelColor(x, y, QColor(0, 160, 0));
    return image;
}

inline QByteArray encoded(const QImage& image, const char* format = "BMP") {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline void putInt32(QByteArray& bytes, int at, qint32 value) {
    storeU32(test::bytesOf(bytes), std::size_t(at), std::uint32_t(value));
}

} // namespace plektaro::screens::testfiles
