/*
 * Plays sound files, clips held in memory and phrases rendered on request, all through one shared
 * Output. Files are decoded on a background thread: a Decoding object hands the result over, and
 * whoever needs the clip blocks in wait() until it is there. Players remember the voice they
 * started in voice_, where 0 means none, and release it on reset or destruction.
 */
#include <plektaro/ui/sound/sound_player.h>

#include <plektaro/audio/plucked_string.h>
#include <plektaro/audio/warning.h>
#include <plektaro/ui/toolkit/regular_file.h>

#include <QDir>
#include <QThreadPool>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>

namespace plektaro::sound {

namespace {

using toolkit::RegularFileRead;

void warn(const QString& path, const QString& what) {
    // The two-argument arg() fills both places in one pass, so a "%2" inside the path is left as
    // it is.
    audio::warn(QStringLiteral("plektaro: cannot play sound \"%1\": %2")
                    .arg(path, what)
                    .toLocal8Bit()
                    .toStdString());
}

// The one thread that reads and decodes sound files, in the order their players were made.
QThreadPool& decodingThread() {
    static QThreadPool pool;
    // A static initialiser runs once, even with several callers, so the limit is set before the
    // pool is first handed out.
    static const bool oneThread = (pool.setMaxThreadCount(1), true);
    (void)oneThread;
    return pool;
}

} // namespace

// A file being read and decoded on the decoding thread; done once, whichever side asks first.
struct WavFilePlayer::Decoding {
    std::mutex mutex;
    std::condition_variable finished;
    // Guarded by mutex. Once done is true clip no longer changes; done with a null clip means the
    // file was refused.
    bool done = false;
    std::shared_ptr<const audio::Clip> clip;

    void run(const QString& path) {
        // Decoding happens before the lock is taken, so the mutex is held only for the handover.
        std::shared_ptr<const audio::Clip> result = decode(path); // the file's bytes gone
        const std::lock_guard lock(mutex);
        clip = std::move(result);
        done = true;
        finished.notify_all();
    }

    static std::shared_ptr<const audio::Clip> decode(const QString& path) {
        const RegularFileRead file = toolkit::readRegularFile(path, MaxSoundFileBytes);
        if (!file.ok()) {
            warn(path, toolkit::describe(file));
            return nullptr;
        }
        // The span only points into file.bytes, so file must stay alive until the parser returns.
        audio::ClipLoad load = audio::clipFromWav(std::span(
            reinterpret_cast<const std::uint8_t*>(file.bytes.constData()), file.bytes.size()));
        if (!load.clip)
            warn(path, QString::fromStdString(load.problem));
        else if (load.shortened())
            audio::warn(QStringLiteral("plektaro: sound \"%1\" lasts %2 seconds; only its first "
                                       "%3 play")
                            .arg(path)
                            .arg(load.fileSeconds, 0, 'f', 1)
                            .arg(audio::MaxClipSeconds)
                            .toLocal8Bit()
                            .toStdString());
        // The move is needed because load.clip is a member, which a plain return would copy. It is
        // null when the parser refused the file.
        return std::move(load.clip);
    }

    const audio::Clip* wait() {
        std::unique_lock lock(mutex);
        // The condition covers a decoding that finished before this call, when no further
        // notification comes, as well as spurious wake-ups.
        finished.wait(lock, [this] { return done; });
        return clip.get();
    }
};

WavFilePlayer::WavFilePlayer(const QString& fileName, Output output)
    : SoundPlayer(fileName)
    , path_(QDir::current().absoluteFilePath(fileName))
    , output_(std::move(output))
    , decoding_(std::make_shared<Decoding>()) {
    // The task keeps the decoding alive should the player go first.
    decodingThread().start([decoding = decoding_, path = path_] { decoding->run(path); });
    output_->open();
}

WavFilePlayer::~WavFilePlayer() {
    reset();
}

const audio::Clip* WavFilePlayer::clip() const {
    return decoding_->wait();
}

void WavFilePlayer::reset() {
    if (voice_)
        output_->release(voice_);
    // Zeroed so that a later reset(), such as the destructor's, does not release the same voice
    // twice.
    voice_ = 0;
}

void WavFilePlayer::play() {
    // The wait makes the unlocked reads of clip below valid: run() writes it once, before done.
    decoding_->wait();
    if (decoding_->clip)
        voice_ = output_->play(decoding_->clip);
}

double WavFilePlayer::seconds() const {
    const audio::Clip* sound = clip();
    // Converting to double first keeps the fraction: half of OutputRate in frames gives 0.5
    // seconds. A refused file gives 0.
    return sound ? double(sound->frames()) / audio::OutputRate : 0.0;
}

SoundPlayerFactory wavFilePlayers(Output output) {
    // The lambda holds its own share of the output, which therefore lives at least as long as the
    // factory.
    return [output](const QString& fileName) {
        return std::make_unique<WavFilePlayer>(fileName, output);
    };
}

// The clip must not be null, since seconds() dereferences it unchecked.
ClipPlayer::ClipPlayer(const QString& name, std::shared_ptr<const audio::Clip> clip, Output output)
    : SoundPlayer(name)
    , clip_(std::move(clip))
    , output_(std::move(output)) {
    output_->open();
}

ClipPlayer::~ClipPlayer() {
    reset();
}

void ClipPlayer::reset() {
    if (voice_)
        output_->release(voice_);
    voice_ = 0;
}

void ClipPlayer::play() {
    // Releasing the earlier voice first makes a quick repeat restart the sound instead of
    // overlapping it.
    reset();
    voice_ = output_->play(clip_);
}

double ClipPlayer::seconds() const {
    return double(clip_->frames()) / audio::OutputRate;
}

SynthPhrasePlayer::SynthPhrasePlayer(Output output)
    : output_(std::move(output)) {
    output_->open();
    // Phrases are made on this thread at the click; a first click should not wait for memory.
    audio::preparePhrases();
}

SynthPhrasePlayer::~SynthPhrasePlayer() {
    if (voice_)
        output_->release(voice_);
}

// The old voice is released before the new phrase is rendered, so an empty phrase simply silences
// the player and leaves voice_ at 0.
void SynthPhrasePlayer::play(const audio::Phrase& phrase) {
    if (voice_)
        output_->release(voice_);
    voice_ = 0;
    if (!phrase.notes.empty())
        voice_ = output_->play(audio::render(phrase));
}

PhrasePlayerFactory synthPhrasePlayers(Output output) {
    return [output] { return std::make_unique<SynthPhrasePlayer>(output); };
}

} // namespace plektaro::sound
