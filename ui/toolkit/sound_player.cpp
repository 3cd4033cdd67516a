/*
 * Plays sounds through a shared audio output, either a WAV file read once at construction or a
 * phrase rendered at each request. Both players keep the number of the voice they last started,
 * with 0 for none, and release it before letting go of it. A file that cannot be read or parsed is
 * warned about once and leaves its player silent. For a file, call reset() before play(), since
 * play() overwrites the number without releasing the earlier voice.
 */
#include "sound_player.h"

#include "audio/plucked_string.h"
#include "ui/diagnostics/diagnostics.h"
#include "ui/toolkit/regular_file.h"

#include <QDir>

#include <cstdint>
#include <cstring>
#include <span>

namespace plektaro::toolkit {

namespace {

// Why the file could not be read, in the words of the player's warning.
QString reasonOf(const RegularFileRead& file) {
    using Fault = RegularFileRead::Fault;
    switch (file.fault) {
    case Fault::None:
        break;
    case Fault::Missing:
        return QStringLiteral("no such file");
    case Fault::Folder:
    case Fault::NotRegular:
        return QStringLiteral("not a regular file");
    case Fault::TooLarge:
        // With the limit at 16 * 1024 * 1024 bytes this reads "larger than 16 MiB".
        return QStringLiteral("larger than %1 MiB").arg(MaxSoundFileBytes / (1024 * 1024));
    case Fault::NotOpened:
    case Fault::ReadFailed:
        return QString::fromLocal8Bit(std::strerror(file.error));
    }
    return {};
}

} // namespace

WavFilePlayer::WavFilePlayer(const QString& fileName, audio::SoundOutput& output)
    : SoundPlayer(fileName)
    , path_(QDir::current().absoluteFilePath(fileName))
    , output_(output) {
    const RegularFileRead file = readRegularFile(path_, MaxSoundFileBytes);
    if (!file.ok()) {
        warn(reasonOf(file));
        return;
    }
    audio::ClipLoad load = audio::clipFromWav(std::span(
        reinterpret_cast<const std::uint8_t*>(file.bytes.constData()), file.bytes.size()));
    if (!load.clip) {
        warn(QString::fromStdString(load.problem));
        return;
    }
    clip_ = std::move(load.clip);
    // Reached only with a usable clip, so a refused file does not open the output here.
    output.open();
}

WavFilePlayer::~WavFilePlayer() {
    // The output is used even here, so it must outlive the player.
    reset();
}

void WavFilePlayer::reset() {
    if (voice_)
        output_.release(voice_);
    voice_ = 0;
}

void WavFilePlayer::play() {
    if (clip_)
        voice_ = output_.play(clip_);
}

// Both arguments go in with one arg() call, so a "%2" inside the path stays as it is; "%s"
// likewise keeps percent signs from being read as a format.
void WavFilePlayer::warn(const QString& reason) const {
    // To standard error: the program keeps no log of its own.
    qCWarning(diagnostics::soundLog, "%s",
              qUtf8Printable(
                  QStringLiteral("plektaro: cannot play sound \"%1\": %2").arg(path_, reason)));
}

std::unique_ptr<SoundPlayer> makeWavFilePlayer(const QString& fileName) {
    return std::make_unique<WavFilePlayer>(fileName);
}

SynthPhrasePlayer::SynthPhrasePlayer(audio::SoundOutput& output)
    : output_(output) {
    output_.open();
    // Phrases are made on this thread at the click; a first click should not wait for memory.
    audio::preparePhrases();
}

SynthPhrasePlayer::~SynthPhrasePlayer() {
    if (voice_)
        output_.release(voice_);
}

void SynthPhrasePlayer::play(const audio::Phrase& phrase) {
    if (voice_)
        output_.release(voice_);
    // Cleared first, so that after an empty phrase the destructor does not release the old voice
    // again.
    voice_ = 0;
    if (!phrase.notes.empty())
        voice_ = output_.play(audio::render(phrase));
}

std::unique_ptr<PhrasePlayer> makeSynthPhrasePlayer() {
    return std::make_unique<SynthPhrasePlayer>();
}

} // namespace plektaro::toolkit
