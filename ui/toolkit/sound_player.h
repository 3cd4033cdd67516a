#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <utility>

class QSoundEffect;

namespace plektaro::ui {

// One sound file, played on request. The file name is set when the player is made and never
// changes; making a player starts no sound.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // The file name as given, for instance a bare "A.wav".
    const QString& fileName() const { return fileName_; }

    // Makes the next play() start from the beginning of the sound; a sound still playing stops.
    virtual void reset() = 0;
    // Starts sounding the file and returns at once; the sound plays on by itself.
    virtual void play() = 0;

protected:
    explicit SoundPlayer(QString fileName)
        : fileName_(std::move(fileName)) {}

private:
    QString fileName_;
};

// Makes the player of one sound file. Screens take one of these so that tests can hand them
// players that only record what they are told.
using SoundPlayerFactory = std::function<std::unique_ptr<SoundPlayer>(const QString& fileName)>;

// Larger sound files are refused: the whole file is held in memory while it plays.
inline constexpr qint64 MaxSoundFileBytes = 16 * 1024 * 1024;

// Plays a WAV file through Qt Multimedia's low-latency QSoundEffect, on the default output.
//
// The file name is looked up in the working directory when the player is made, and the file is
// checked before QSoundEffect sees it: it must be a regular file of at most MaxSoundFileBytes
// with a plain PCM WAV header. QSoundEffect would otherwise hang on a FIFO, read a huge file
// whole, or stay loading for ever on some malformed headers. A file that fails the check, or
// that QSoundEffect later fails to decode, leaves the player silent, and one line on standard
// error names the file and the reason.
class QtSoundPlayer final : public SoundPlayer {
public:
    explicit QtSoundPlayer(const QString& fileName);
    ~QtSoundPlayer() override;

    void reset() override;
    void play() override;

    // The absolute path the file name was resolved to.
    const QString& path() const { return path_; }
    // What plays the file, or none if the file was refused.
    const QSoundEffect* effect() const { return effect_.get(); }

private:
    void warn(const QString& reason) const;

    QString path_;
    std::unique_ptr<QSoundEffect> effect_;
};

// The program's players: a QtSoundPlayer for every file.
std::unique_ptr<SoundPlayer> makeQtSoundPlayer(const QString& fileName);

} // namespace plektaro::ui
