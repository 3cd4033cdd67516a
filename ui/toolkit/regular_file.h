#pragma once

#include <QByteArray>
#include <QString>

namespace plektaro::toolkit {

// The whole content of a regular file, or why it was not read.
struct RegularFileRead {
    enum class Fault { None, Missing, Folder, NotRegular, TooLarge, NotOpened, ReadFailed };
    Fault fault = Fault::None;
    int error = 0; // errno for Missing, NotOpened and ReadFailed
    QByteArray bytes;
    bool ok() const { return fault == Fault::None; }
};

// Reads the file at `path` whole, if it is a regular file of at most `maxBytes`. Only a regular
// file is read: a pipe or a device could block the screen for ever, and a huge file would be
// read whole before its header is seen. The file is opened without blocking and checked again
// through the open handle, so a name replaced by a pipe between the first look and the open
// cannot hang either, and what is returned is what one open handle read.
RegularFileRead readRegularFile(const QString& path, qint64 maxBytes);

} // namespace plektaro::toolkit
