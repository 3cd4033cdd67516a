#pragma once

#include <plektaro/audio/sound_input.h>
#include <plektaro/core/tuner_reading.h>
#include <plektaro/core/tunings.h>
#include <plektaro/ui/preferences/preferences.h>
#include <plektaro/ui/sound/sound_player.h>
#include <plektaro/ui/toolkit/form.h>
#include <plektaro/ui/toolkit/layout.h>

#include <QElapsedTimer>
#include <QTimer>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace plektaro::screens {

class PitchDisplay;

// The tuner: one panel of six clickable strings per tuning, stacked in one place, the Tunings
// menu that shows one of them, and the nine string sounds (the layout: tuner_layout.h). The
// screen keeps the chosen tuning, set as its item shows that tuning's panel and checks the item;
// the keys 1 to 6 and the pitch display follow it. A click plays the tuning of the panel
// clicked, which is the one on view. Left-handed (the shared preferences, set by the View menu's
// "Left-handed"), each string's picture is its mirror image; the strings keep their places,
// clicks and keys.
//
// It also listens: while Listen is checked and the window is shown, a record stream from the
// chosen source (the Input submenu) feeds the pitch display beside the strings; the microphone
// is open then only, and nothing heard is kept. While one of the tuner's own string sounds
// plays, the display holds what it showed before, marked, since what the microphone hears then
// is that sound. With In-tune Tick checked, a soft tick sounds each time the string has stayed
// within InTuneCents for InTuneTickMs.
class Tuner : public toolkit::Form {
    Q_OBJECT
public:
    static constexpr int InTuneTickMs = 300;

    // `makePlayer` makes the nine players, MediaPlayer1 to MediaPlayer9 in order, each with its
    // file name; `preferences` say which way the string pictures face; `tick` is the in-tune
    // tick (none: the tick is silent).
    Tuner(const sound::SoundPlayerFactory& makePlayer,
          std::shared_ptr<preferences::Preferences> preferences,
          std::unique_ptr<sound::SoundPlayer> tick = {});
    ~Tuner() override;

    sound::SoundPlayer& player(StringSound sound) const { return *players_[indexOf(sound)]; }
    PitchDisplay& pitchDisplay() const { return *display_; }
    // Whether the record stream is open.
    bool listening() const { return input_.listening(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A click on string picture `picture` (an index into StringPictures): reset every player,
    // press the picture, play the string's sound in the panel's tuning, release the picture.
    void play(std::size_t picture);
    // Keys 1 to 6: the same as a click on that string of the chosen tuning's panel.
    void playString(StringIndex string);
    // Tunings item `choice` (an index into TuningChoices): shows and hides the panels, sets the
    // check marks, and makes its tuning the chosen one.
    void choose(std::size_t choice);
    // Shows every string picture facing `hand`.
    void face(Handedness hand);

    void addListeningItems();
    void fillInputMenu();
    // Listens to `source` (empty: the server's default) from now on.
    void listenTo(const QString& source);
    // Starts or stops the record stream as Listen and the window's being `shown` say.
    void followListen(bool shown);
    void startListening();
    // On the screen's thread: a reading the input handed on, while listening since `generation`.
    void heard(const audio::SoundInput::Reading& reading, std::uint32_t generation);
    // Shows the last reading heard, as the guitar's unless one of the tuner's sounds plays.
    void present();
    void tickWhenSettled(bool inTune);
    std::shared_ptr<preferences::Preferences> preferences_;
    toolkit::Controls controls_;
    // The chosen tuning, whose panel lies in front: Standard's as the screen is made (all three
    // panels shown, Standard's on top), then the one its Tunings item shows.
    TuningId tuning_ = TuningId::Standard;
    std::array<std::unique_ptr<sound::SoundPlayer>, StringSoundCount> players_;
    std::unique_ptr<sound::SoundPlayer> tick_;
    QAction* listen_ = nullptr;
    QAction* inTuneTick_ = nullptr;
    QMenu* inputMenu_ = nullptr;
    PitchDisplay* display_ = nullptr;

    // The readings' way from the sound library's thread: each start and stop begins a new
    // generation, and a reading of an earlier one is dropped.
    std::atomic<std::uint32_t> generation_ = 0;
    bool started_ = false; // the record stream has been asked for
    audio::SoundInput input_;
    audio::SoundInput::Reading last_;        // the last reading heard
    std::optional<TunerReading> lastGuitar_; // the last one that was the guitar's
    // While it runs, one of the tuner's string sounds plays (and rings out in the detector).
    QTimer ownSound_;
    QElapsedTimer inTuneFor_; // valid while the string stays in tune
    bool ticked_ = false;     // since it came in tune
};

} // namespace plektaro::screens
