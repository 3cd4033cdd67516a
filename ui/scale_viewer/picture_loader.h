#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace plektaro::screens {

// A picture read from a file, or the reason it cannot be shown.
struct PictureLoad {
    QImage picture;       // null when the file cannot be shown
    QString reason;       // for the user, such as "file not found"; empty when a picture was read
    bool missing = false; // there is no file of that name
    bool ok() const { return !picture.isNull(); }
};

// Reads the BMP picture at `path` (a bare name is looked up in the working directory). Never
// blocks on a pipe or device and never decodes anything but a complete, checked BMP of at most
// MaxBmpSide pixels each way and MaxBmpFileBytes: everything else comes back as a reason.
PictureLoad loadPicture(const QString& path);

// The same for a file's content already in memory.
PictureLoad decodePicture(const QByteArray& bytes);

} // namespace plektaro::screens
