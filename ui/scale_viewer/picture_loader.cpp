/*
 * Turns a BMP file, or its bytes, into a QImage ready to paint, or into a reason for the user.
 * loadPicture reads the file under a size limit and hands the bytes to decodePicture, which checks
 * the header before Qt's decoder sees them. A refusal carries a null picture, which is what makes
 * ok() false.
 */
#include <plektaro/ui/scale_viewer/picture_loader.h>

#include <plektaro/core/formats/bmp_header.h>
#include <plektaro/ui/toolkit/regular_file.h>

#include <QBuffer>
#include <QImageReader>

#include <cstdint>
#include <span>

namespace plektaro::screens {

using namespace toolkit;

namespace {

PictureLoad refused(const QString& reason) {
    return {QImage(), reason};
}

PictureLoad refused(const BmpCheck& check) {
    return refused(QString::fromStdString(describe(check)));
}

} // namespace

PictureLoad loadPicture(const QString& path) {
    const RegularFileRead file = readRegularFile(path, qint64(MaxBmpFileBytes));
    if (!file.ok()) {
        PictureLoad none = refused(describe(file));
        // Tells absence apart from other failures: ScaleViewer::view falls back to the
        // right-handed picture for this one alone.
        none.missing = file.fault == RegularFileRead::Fault::Missing;
        return none;
    }
    return decodePicture(file.bytes);
}

PictureLoad decodePicture(const QByteArray& bytes) {
    const std::span<const std::uint8_t> content(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()),
        static_cast<std::size_t>(bytes.size()));
    const BmpCheck check = checkBmpHeader(content);
    if (!check.ok())
        return refused(check);

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is named, never guessed from the content or the name: only BMP is decoded.
    QImageReader reader(&buffer, "bmp");
    reader.setDecideFormatFromContent(false);
    const QImage decoded = reader.read();
    const QSize expected(static_cast<int>(check.header.width),
                         static_cast<int>(check.header.height));
    // read() gives a null image on failure; the size comparison also refuses an image whose
    // dimensions differ from those in the checked header.
    if (decoded.isNull() || decoded.size() != expected)
        return refused(QStringLiteral("the picture data cannot be decoded"));
    // One conversion now spares one on every repaint of a palette picture.
    return {decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32),
            {}};
}

} // namespace plektaro::screens
