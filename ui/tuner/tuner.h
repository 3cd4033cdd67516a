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
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace plektaro::screens {

// One tuning's panel: the frame that shows its six strings and the Tunings item that chooses it.
// In stored order, which is stacking order: "Standard" lies in front when the screen is made.
struct TuningPanel {
    std::string_view frame;
    TuningId tuning;
    std::string_view menuItem;
};

// clang-format off
inline constexpr std::array<TuningPanel, TuningCount> TuningPanels{{
    {"Frame1", TuningId::Standard, "std"},
    {"frame3", TuningId::DADGAD,   "dadgad"},
    {"Frame2", TuningId::DropD,    "dd"},
}};
// clang-format on

// Where each string's picture lies in its panel, the same in every panel, string 1 first: the
// strips lie one under the other from RestTop, each at its rest Top, 15 twips per pixel of its
// strip.
struct StringStrip {
    StringIndex string;
    Twips restTop;
    Twips width;
    Twips height;
};

inline constexpr Twips StringLeft = 360;

// clang-format off
inline constexpr std::array<StringStrip, StringCount> StringStrips{{
    {1,  360, 3825, 375},
    {2,  735, 3840, 510},
    {3, 1245, 3840, 405},
    {4, 1650, 3840, 450},
    {5, 2100, 3840, 345},
    {6, 2445, 3840, 270},
}};
// clang-format on

constexpr const StringStrip& stripOf(StringIndex string) {
    return StringStrips.at(slotOf(string));
}

// One clickable string picture: its image, the frame that holds it and the string it shows.
struct StringPicture {
    std::string_view image;
    std::string_view frame;
    StringIndex string;
};

// clang-format off
inline constexpr std::array<StringPicture, TuningCount * StringCount> StringPictures{{
    {"Image1",  "Frame1", 1},
    {"Image2",  "Frame1", 2},
    {"Image3",  "Frame1", 3},
    {"Image4",  "Frame1", 4},
    {"Image5",  "Frame1", 5},
    {"Image6",  "Frame1", 6},
    {"Image8",  "Frame2", 1},
    {"Image9",  "Frame2", 2},
    {"Image10", "Frame2", 3},
    {"Image11", "Frame2", 4},
    {"Image12", "Frame2", 5},
    {"Image7",  "Frame2", 6},
    {"Image14", "frame3", 1},
    {"Image15", "frame3", 2},
    {"Image16", "frame3", 3},
    {"Image17", "frame3", 4},
    {"Image18", "frame3", 5},
    {"Image13", "frame3", 6},
}};
// clang-format on

// Each strip lies right under the one before.
static_assert([] {
    for (std::size_t i = 1; i < StringStrips.size(); ++i)
        if (StringStrips[i].restTop != StringStrips[i - 1].restTop + StringStrips[i - 1].height)
            return false;
    return true;
}());

// The tuning whose panel is `frame`.
constexpr TuningId tuningOf(std::string_view frame) {
    for (const TuningPanel& p : TuningPanels)
        if (p.frame == frame)
            return p.tuning;
    throw std::out_of_range("no tuning panel of that name");
}

// A clicked picture moves down by PressDepth twips while its sound starts, and comes back.
inline constexpr Twips PressDepth = 40;
inline constexpr int PressWritesBeforeSound = 21;
inline constexpr int PressWritesAfterSound = 27;

class PitchDisplay;

// The tuner: one panel of six clickable strings per tuning, stacked in one place, the Tunings
// menu that shows one of them, and the nine string sounds. The chosen tuning is the visible
// panel and the menu's check marks; the screen keeps no other record of it. Left-handed (the
// shared preferences, set by the View menu's "Left-handed"), each string's picture is its mirror
// image; the strings keep their places, clicks and keys.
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
    // Keys 1 to 6: the same as a click on that string of the panel in front.
    void playString(StringIndex string);
    // Shows and hides the panels and sets the check marks for Tunings item `choice`.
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
    // The panel on view, an index into TuningPanels (none while every panel is hidden).
    std::optional<std::size_t> panelInFront() const;
    TuningId tuningOnView() const;

    std::shared_ptr<preferences::Preferences> preferences_;
    toolkit::Controls controls_;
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
