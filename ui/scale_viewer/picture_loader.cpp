#include <plektaro/ui/scale_viewer/picture_loader.h>

#include <plektaro/core/formats/bmp_header.h>
#include <plektaro/ui/toolkit/regular_file.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cerrno>
#include <cstdint>
#include <cstring>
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

QString reasonFor(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("file not found");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace

PictureLoad loadPicture(const QString& path) {
    using Fault = RegularFileRead::Fault;
    const RegularFileRead file = readRegularFile(path, qint64(MaxBmpFileBytes));
    switch (file.fault) {
    case Fault::None:
        break;
    case Fault::Missing: {
        PictureLoad none = refused(reasonFor(file.error));
        none.missing = true;
        return none;
    }
    case Fault::NotOpened:
        return refused(reasonFor(file.error));
    case Fault::Folder:
        return refused(QStringLiteral("it is a folder, not a file"));
    case Fault::NotRegular:
        return refused(QStringLiteral("it is not a regular file"));
    case Fault::TooLarge:
        return refused(BmpCheck{BmpProblem::FileTooLarge, {}});
    case Fault::ReadFailed:
        return refused(QStringLiteral("cannot read the file (%1)").arg(reasonFor(file.error)));
    }
    if (file.bytes.isEmpty())
        return refused(BmpCheck{BmpProblem::Empty, {}});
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
    if (decoded.isNull() || decoded.size() != expected)
        return refused(QStringLiteral("the picture data cannot be decoded"));
    // One conversion now spares one on every repaint of a palette picture.
    return {decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32),
            {}};
}

} // namespace plektaro::screens
