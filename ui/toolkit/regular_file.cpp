#include <plektaro/ui/toolkit/regular_file.h>

#include <QFile>

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plektaro::toolkit {

namespace {

using Fault = RegularFileRead::Fault;

RegularFileRead failed(Fault fault, qint64 maxBytes, int error = 0) {
    return {fault, error, {}, maxBytes};
}

// Whether a file of this kind and size may be read.
Fault unfit(const struct stat& status, qint64 maxBytes) {
    if (S_ISDIR(status.st_mode))
        return Fault::Folder;
    if (!S_ISREG(status.st_mode))
        return Fault::NotRegular;
    // A file of exactly `maxBytes` passes.
    if (status.st_size > maxBytes)
        return Fault::TooLarge;
    return Fault::None;
}

// An open file descriptor, closed when it goes out of scope.
struct Handle {
    explicit Handle(int fd)
        : descriptor(fd) {}
    // A copy would close the same descriptor twice.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    const int descriptor;
};

} // namespace

RegularFileRead readRegularFile(const QString& path, qint64 maxBytes) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0)
        return failed(errno == ENOENT || errno == ENOTDIR ? Fault::Missing : Fault::NotOpened,
                      maxBytes, errno);
    if (const Fault fault = unfit(status, maxBytes); fault != Fault::None)
        return failed(fault, maxBytes);

    const Handle file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    const int handle = file.descriptor;
    if (handle < 0)
        return failed(errno == ENOENT ? Fault::Missing : Fault::NotOpened, maxBytes, errno);
    if (::fstat(handle, &status) != 0)
        return failed(Fault::NotOpened, maxBytes, errno);
    if (const Fault fault = unfit(status, maxBytes); fault != Fault::None)
        return failed(fault, maxBytes);

    QByteArray bytes(static_cast<qsizetype>(status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(handle, bytes.data() + done, std::size_t(bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failed(Fault::ReadFailed, maxBytes, errno);
        if (got == 0)
            break; // the file shrank since it was measured: its header check sees what is left
        done += got;
    }
    if (done == 0)
        return failed(Fault::Empty, maxBytes);
    bytes.truncate(done);
    return {Fault::None, 0, std::move(bytes), maxBytes};
}

QString describe(const RegularFileRead& file) {
    // The system's words come in the locale's encoding; the table's are plain ASCII.
    return QString::fromLocal8Bit(
        plektaro::describe(file.fault, file.error, static_cast<std::uint64_t>(file.maxBytes)));
}

} // namespace plektaro::toolkit
