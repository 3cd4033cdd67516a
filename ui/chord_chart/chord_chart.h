#pragma once

#include "core/chord_library.h"
#include "core/fretboard.h"
#include "ui/sound/sound_player.h"
#include "ui/toolkit/form.h"
#include "ui/toolkit/layout.h"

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
class ChordChart : public toolkit::Form {
    Q_OBJECT
public:
    // `makePlayer` makes the player that strums the diagram.
    explicit ChordChart(const sound::PhrasePlayerFactory& makePlayer);
    ~ChordChart() override;

    void loadHandling() override;

private:
    // The choice event of the picker that lists `list`.
    void chooseFrom(ChordList list);
    // Sets every tick, marker and caption, so nothing of the previous chord stays.
    void apply(const ChordView& view);
    // Strums every string the diagram shows as played: at its marker's fret, or open where ticked.
    void strum();
    // Puts what the diagram and the tablature show into words for screen readers.
    void tellDiagram();
    void tellTablature();
    void tellFingers();
    // The diagram's ticks and marker places as they stand, string 1 first.
    std::array<bool, StringCount> ticks() const;
    std::array<Point, StringCount> markers() const;

    std::unique_ptr<sound::PhrasePlayer> player_;
    toolkit::Controls controls_;
};

} // namespace plektaro::screens
