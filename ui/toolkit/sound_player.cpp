#include "sound_player.h"

#include "core/wav_header.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include <cstdint>
#include <cstdio>
#include <span>

namespace plektaro::ui {

namespace {

// Enough for any header the string sounds carry; a file whose chunks before the samples are
// longer is refused.
constexpr qint64 HeaderReadBytes = 64 * 1024;

// Why the file at `path` cannot be played, or an empty string. Never opens anything but a
// regular file, so a FIFO or a device cannot block it.
QString problemWith(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("no such file");
    if (!info.isFile())
        return QStringLiteral("not a regular file");
    if (info.size() > MaxSoundFileBytes)
        return QStringLiteral("larger than %1 MiB").arg(MaxSoundFileBytes / (1024 * 1024));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const QByteArray head = file.read(HeaderReadBytes);
    const WavCheck check = checkWavHeader(
        std::span(reinterpret_cast<const std::uint8_t*>(head.constData()), head.size()),
        std::uint64_t(file.size()));
    if (!check.ok()) {
        const std::string_view reason = reasonOf(check.problem);
        return QString::fromUtf8(reason.data(), qsizetype(reason.size()));
    }
    return {};
}

} // namespace

QtSoundPlayer::QtSoundPlayer(const QString& fileName)
    : SoundPlayer(fileName)
    , path_(QDir::current().absoluteFilePath(fileName)) {
    if (const QString problem = problemWith(path_); !problem.isEmpty()) {
        warn(problem);
        return;
    }
    effect_ = std::make_unique<QSoundEffect>();
    QObject::connect(effect_.get(), &QSoundEffect::statusChanged, effect_.get(), [this] {
        if (effect_->status() == QSoundEffect::Error)
            warn(QStringLiteral("it could not be decoded"));
    });
    effect_->setSource(QUrl::fromLocalFile(path_));
}

QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::reset() {
    if (effect_)
        effect_->stop();
}

void QtSoundPlayer::play() {
    if (effect_)
        effect_->play();
}

void QtSoundPlayer::warn(const QString& reason) const {
    // Straight to standard error, in one write: the program keeps no log of its own.
    const QByteArray line =
        QStringLiteral("plektaro: cannot play sound \"%1\": %2\n").arg(path_, reason).toLocal8Bit();
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
}

std::unique_ptr<SoundPlayer> makeQtSoundPlayer(const QString& fileName) {
    return std::make_unique<QtSoundPlayer>(fileName);
}

} // namespace plektaro::ui
