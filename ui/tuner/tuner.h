#pragma once

#include "core/tunings.h"
#include "ui/toolkit/form.h"
#include "ui/toolkit/sound_player.h"

#include <array>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace plektaro::ui {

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

// One clickable string picture: its image, the frame that holds it, the string it shows and the
// image's rest Top in twips within the frame.
struct StringPicture {
    std::string_view image;
    std::string_view frame;
    StringIndex string;
    Twips restTop;
};

// clang-format off
inline constexpr std::array<StringPicture, TuningCount * StringCount> StringPictures{{
    {"Image1",  "Frame1", 1,  360},
    {"Image2",  "Frame1", 2,  735},
    {"Image3",  "Frame1", 3, 1245},
    {"Image4",  "Frame1", 4, 1650},
    {"Image5",  "Frame1", 5, 2100},
    {"Image6",  "Frame1", 6, 2445},
    {"Image8",  "Frame2", 1,  360},
    {"Image9",  "Frame2", 2,  735},
    {"Image10", "Frame2", 3, 1245},
    {"Image11", "Frame2", 4, 1650},
    {"Image12", "Frame2", 5, 2100},
    {"Image7",  "Frame2", 6, 2445},
    {"Image14", "frame3", 1,  360},
    {"Image15", "frame3", 2,  735},
    {"Image16", "frame3", 3, 1245},
    {"Image17", "frame3", 4, 1650},
    {"Image18", "frame3", 5, 2100},
    {"Image13", "frame3", 6, 2445},
}};
// clang-format on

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

// The tuner: one panel of six clickable strings per tuning, stacked in one place, the Tunings
// menu that shows one of them, and the nine string sounds. The chosen tuning is the visible
// panel and the menu's check marks; the screen keeps no other record of it.
class Tuner : public Form {
    Q_OBJECT
public:
    // `makePlayer` makes the nine players, MediaPlayer1 to MediaPlayer9 in order, each with its
    // file name.
    explicit Tuner(const SoundPlayerFactory& makePlayer = makeWavFilePlayer);
    ~Tuner() override;

    SoundPlayer& player(StringSound sound) const { return *players_[indexOf(sound)]; }

private:
    // A click on one of the string pictures: reset every player, press the picture, play the
    // string's sound in the panel's tuning, release the picture.
    void play(const StringPicture& picture);
    // Keys 1 to 6: the same as a click on that string of the panel in front.
    void playString(StringIndex string);

    std::array<std::unique_ptr<SoundPlayer>, StringSoundCount> players_;
};

} // namespace plektaro::ui
