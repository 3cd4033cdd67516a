#pragma once

#include <plektaro/ui/preferences/preferences.h>
#include <plektaro/ui/sound/sound_player.h>
#include <plektaro/ui/toolkit/form.h>
#include <plektaro/ui/toolkit/layout.h>

#include <cstddef>
#include <memory>
#include <optional>

namespace plektaro::screens {

// The scale viewer: pick a scale and a tonic, press the button, see the scale's picture.
//
// A click on the picture, or the space bar while the picture has the focus, plays the scale on
// view up one octave and back down.
//
// Left-handed (the shared preferences, set by the View menu's "Left-handed"), the picture comes
// from the left-handed folder beside the pictures; where that has none of the name, the
// right-handed picture shows with a line under it that says so.
class ScaleViewer : public toolkit::Form {
    Q_OBJECT
public:
    // `makePlayer` makes the player of the scale runs; `preferences` say which pictures show.
    ScaleViewer(const sound::PhrasePlayerFactory& makePlayer,
                std::shared_ptr<preferences::Preferences> preferences);
    ~ScaleViewer() override;

private:
    // Command1's click: shows the picture file of the pair the two pickers hold, if any.
    void viewStep();
    // Shows the picture of scale `scale` in key `tonic` facing the preferences' way.
    void view(std::size_t scale, std::size_t tonic);
    // The preferences' way has changed: the picture on view, if any, shows facing it.
    void face();
    // Plays the scale on view, if a picture is shown.
    void playShown();

    // Which scale the picture shows, from the names it was chosen by: the pickers may have
    // changed since, and the picture is only pixels. None while no picture is shown.
    struct Shown {
        std::size_t scale;
        std::size_t tonic;
    };
    std::optional<Shown> shown_;
    std::unique_ptr<sound::PhrasePlayer> player_;
    std::shared_ptr<preferences::Preferences> preferences_;
    toolkit::Controls controls_;
};

} // namespace plektaro::screens
