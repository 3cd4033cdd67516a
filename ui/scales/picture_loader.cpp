#include "picture_loader.h"

#include "core/bmp_header.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plektaro::ui {

namespace {

PictureLoad refused(const QString& reason) {
    return {QImage(), reason};
}

PictureLoad refused(const BmpCheck& check) {
    return refused(QString::fromStdString(describe(check)));
}

// ENOTDIR means that a part of the path is not a folder; for the user that is still a file not
// found.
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

// Only a regular file of a sane size is opened for reading: reading a pipe or a device could
// block the screen for ever, and a huge file would be read whole before its header is seen.
std::optional<PictureLoad> unfitFile(const struct stat& status) {
    if (S_ISDIR(status.st_mode))
        return refused(QStringLiteral("it is a folder, not a file"));
    if (!S_ISREG(status.st_mode))
        return refused(QStringLiteral("it is not a regular file"));
    if (status.st_size == 0)
        return refused(BmpCheck{BmpProblem::Empty, {}});
    if (static_cast<std::uint64_t>(status.st_size) > MaxBmpFileBytes)
        return refused(BmpCheck{BmpProblem::FileTooLarge, {}});
    return std::nullopt;
}

// An open file descriptor, closed when it goes out of scope.
struct Handle {
    explicit Handle(int fd)
        : descriptor(fd) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    const int descriptor;
};

} // namespace

PictureLoad loadPicture(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0)
        return refused(reasonFor(errno));
    if (auto unfit = unfitFile(status))
        return *unfit;

    // Opened without blocking and checked again through the handle: should the name have been
    // replaced by a pipe since the first look, neither the open nor the read can hang.
    const Handle file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    const int handle = file.descriptor;
    if (handle < 0)
        return refused(reasonFor(errno));
    if (::fstat(handle, &status) != 0)
        return refused(reasonFor(errno));
    if (auto unfit = unfitFile(status))
        return *unfit;

    QByteArray bytes(static_cast<qsizetype>(status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(handle, bytes.data() + done, std::size_t(bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refused(QStringLiteral("cannot read the file (%1)").arg(reasonFor(errno)));
        if (got == 0)
            break; // the file shrank since it was measured: the check below sees the rest
        done += got;
    }
    bytes.truncate(done);
    return decodePicture(bytes);
}

PictureLoad decodePicture(const QByteArray& bytes) {
    const std::span<const std::uint8_t> content(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()),
        static_cast<std::size_t>(bytes.size()));
    const BmpCheck check = checkBmpHeader(content);
    if (!check.ok())
        return refused(check);

    // setData() has no effect on an open QBuffer, so the bytes go in first.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is named, never guessed from the content or the name: only BMP is decoded.
    QImageReader reader(&buffer, "bmp");
    reader.setDecideFormatFromContent(false);
    const QImage decoded = reader.read();
    const QSize expected(static_cast<int>(check.header.width),
                         static_cast<int>(check.header.height));
    // The decoder must agree with the checked header: a picture decoded as 640 by 400 where the
    // header says 640 by 480 is refused, just like one that does not decode at all.
    if (decoded.isNull() || decoded.size() != expected)
        return refused(QStringLiteral("the picture data cannot be decoded"));
    // One conversion now spares one on every repaint of a palette picture.
    return {decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32),
            {}};
}

} // namespace plektaro::ui
