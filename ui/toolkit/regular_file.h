#pragma once

#include <plektaro/core/formats/file_faults.h>

#include <QByteArray>
#include <QString>

namespace plektaro::toolkit {

// The whole content of a regular file, or why it was not read.
struct RegularFileRead {
    using Fault = FileFault;
    Fault fault = Fault::None;
    int error = 0; // errno for Missing, NotOpened and ReadFailed
    QByteArray bytes;
    qint64 maxBytes = 0; // the limit it was read under
    bool ok() const { return fault == Fault::None; }
};

// Reads the file at `path` whole, if it is a regular file of 1 to `maxBytes` bytes. Only a regular
// file is read: a pipe or a device could block the screen for ever, and a huge file would be
// read whole before its header is seen. The file is opened without blocking and checked again
// through the open handle, so a name replaced by a pipe between the first look and the open
// cannot hang either, and what is returned is what one open handle read.
RegularFileRead readRegularFile(const QString& path, qint64 maxBytes);

// Why `file` was not read, in the words every reader of files uses (FileFaults); empty when it
// was read.
QString describe(const RegularFileRead& file);

} // namespace plektaro::toolkit
