#pragma once

#include <plektaro/audio/phrase.h>
#include <plektaro/audio/sound_output.h>

#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace plektaro::sound {

// The program's sound output, as the players share it: it lives as long as the last of them.
using Output = std::shared_ptr<audio::SoundOutput>;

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
    // How long a play() sounds, from its first sample to its last, in seconds; 0 for a player
    // that sounds nothing.
    virtual double seconds() const = 0;

protected:
    explicit SoundPlayer(QString fileName)
        : fileName_(std::move(fileName)) {}

private:
    QString fileName_;
};

// Makes the player of one sound file. Screens take one of these so that tests can hand them
// players that only record what they are told.
using SoundPlayerFactory = std::function<std::unique_ptr<SoundPlayer>(const QString& fileName)>;

// Larger sound files are refused: the whole file is read into memory.
inline constexpr qint64 MaxSoundFileBytes = 16 * 1024 * 1024;

// Plays a WAV file through the program's sound output.
//
// The file name is looked up in the working directory when the player is made. The file is read
// and decoded once, on the program's one sound-decoding thread, so that making a player (the
// tuner makes nine when it opens) never waits for a file, and at most one file is in memory at a
// time; play() and clip() wait for it if it is not done yet (a few milliseconds for an ordinary
// file). The file must be a regular file of at most MaxSoundFileBytes, opened without blocking,
// whose header passes the WAV check. The samples are decoded by the same parser that checked
// them, straight into the output's format, so what plays is exactly what was checked, whatever
// happens to the file afterwards; a sound longer than audio::MaxClipSeconds plays its first
// seconds. A file that fails leaves the player silent. Either is said on standard error, on one
// line naming the file.
class WavFilePlayer final : public SoundPlayer {
public:
    WavFilePlayer(const QString& fileName, Output output);
    ~WavFilePlayer() override;

    // Silences this player's sound within a few milliseconds; the next play() starts afresh.
    void reset() override;
    // Starts the sound from its first sample; it plays to its last unless reset.
    void play() override;
    double seconds() const override;

    // The absolute path the file name was resolved to.
    const QString& path() const { return path_; }
    // What plays, at the output's format, or none if the file was refused.
    const audio::Clip* clip() const;

private:
    struct Decoding;

    QString path_;
    Output output_;
    std::shared_ptr<Decoding> decoding_;
    audio::Mixer::VoiceId voice_ = 0;
};

// Makes WavFilePlayers that play through `output`.
SoundPlayerFactory wavFilePlayers(Output output);

// Plays a sound made in memory (the tuner's in-tune tick) through the program's sound output.
// `name` stands where a file player has its file name.
class ClipPlayer final : public SoundPlayer {
public:
    ClipPlayer(const QString& name, std::shared_ptr<const audio::Clip> clip, Output output);
    ~ClipPlayer() override;

    void reset() override;
    void play() override;
    double seconds() const override;

private:
    std::shared_ptr<const audio::Clip> clip_;
    Output output_;
    audio::Mixer::VoiceId voice_ = 0;
};

// Plays phrases made up on the spot: a strummed chord, a scale run. One player sounds one phrase
// at a time; a new phrase damps the one before, as a hand on the strings would.
class PhrasePlayer {
public:
    virtual ~PhrasePlayer() = default;
    virtual void play(const audio::Phrase& phrase) = 0;

protected:
    PhrasePlayer() = default;
};

using PhrasePlayerFactory = std::function<std::unique_ptr<PhrasePlayer>()>;

// Makes the phrase's plucked strings when asked (a few milliseconds for a strum) and plays them
// through the program's sound output, which it opens when made.
class SynthPhrasePlayer final : public PhrasePlayer {
public:
    explicit SynthPhrasePlayer(Output output);
    ~SynthPhrasePlayer() override;
    SynthPhrasePlayer(const SynthPhrasePlayer&) = delete;
    SynthPhrasePlayer& operator=(const SynthPhrasePlayer&) = delete;

    void play(const audio::Phrase& phrase) override;

private:
    Output output_;
    audio::Mixer::VoiceId voice_ = 0;
};

// Makes SynthPhrasePlayers that play through `output`.
PhrasePlayerFactory synthPhrasePlayers(Output output);

} // namespace plektaro::sound
