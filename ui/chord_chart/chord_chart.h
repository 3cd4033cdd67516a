#pragma once

#include <plektaro/core/chord_library.h>
#include <plektaro/core/fretboard.h>
#include <plektaro/ui/preferences/preferences.h>
#include <plektaro/ui/sound/sound_player.h>
#include <plektaro/ui/toolkit/form.h>
#include <plektaro/ui/toolkit/layout.h>

#include <array>
#include <memory>

namespace plektaro::screens {

// The chord chart: two chord pickers, a fretboard diagram and the chord in tablature.
//
// The screen is built with the diagram's lines and open-string boxes LoadShift to the right and
// its finger markers inside the frame; its load handling moves them into place and hides the
// markers. Choosing a chord in either picker shows it in the name box, the diagram and the
// tablature. Everything the screen shows lives in its controls.
//
// A click on the diagram (anywhere but the open-string boxes), or the space bar while the
// diagram has the focus, strums what the diagram shows at that moment.
//
// The diagram faces the way the shared preferences say: left-handed, its grid, boxes, fret
// numbers and markers stand at their mirrored places (core/fretboard.h), while its texts and the
// tablature stay as they are. The View menu's "Left-handed" sets that for every screen.
class ChordChart : public toolkit::Form {
    Q_OBJECT
public:
    // `makePlayer` makes the player that strums the diagram; `preferences` say which way it faces.
    ChordChart(const sound::PhrasePlayerFactory& makePlayer,
               std::shared_ptr<preferences::Preferences> preferences);
    ~ChordChart() override;

    void loadHandling() override;

private:
    // The choice event of the picker that lists `list`.
    void chooseFrom(ChordList list);
    // Sets every tick, marker and caption, so nothing of the previous chord stays.
    void apply(const ChordView& view);
    // Strums every string the diagram shows as played: at its marker's fret, or open where ticked.
    void strum();
    // Moves the diagram's lines, boxes and fret numbers, and each marker that shows a fret, to
    // their places in the diagram facing `hand`, from the other way.
    void face(Handedness hand);
    Handedness hand() const { return preferences_->handedness(); }
    // Puts what the diagram and the tablature show into words for screen readers.
    void tellDiagram();
    void tellTablature();
    void tellFingers();
    // The diagram's ticks and marker places as they stand, string 1 first.
    std::array<bool, StringCount> ticks() const;
    std::array<Point, StringCount> markers() const;

    std::unique_ptr<sound::PhrasePlayer> player_;
    std::shared_ptr<preferences::Preferences> preferences_;
    toolkit::Controls controls_;
};

} // namespace plektaro::screens
