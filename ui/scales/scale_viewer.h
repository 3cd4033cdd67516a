#pragma once

#include "ui/sound/sound_player.h"
#include "ui/toolkit/form.h"
#include "ui/toolkit/layout.h"

#include <cstddef>
#include <memory>
#include <optional>

namespace plektaro::screens {

// The scale viewer: pick a scale and a tonic, press the button, see the scale's picture.
//
// A click on the picture, or the space bar while the picture has the focus, plays the scale on
// view up one octave and back down.
class ScaleViewer : public toolkit::Form {
    Q_OBJECT
public:
    // `makePlayer` makes the player of the scale runs.
    explicit ScaleViewer(const sound::PhrasePlayerFactory& makePlayer);
    ~ScaleViewer() override;

private:
    // Command1's click: shows the picture file of the pair the two pickers hold, if any.
    void viewStep();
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
    toolkit::Controls controls_;
};

} // namespace plektaro::screens
