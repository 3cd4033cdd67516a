#pragma once

#include "core/chord_library.h"
#include "core/fretboard.h"
#include "ui/toolkit/form.h"

namespace plektaro::ui {

// The chord chart: two chord pickers, a fretboard diagram and the chord in tablature.
//
// The screen is built with the diagram's lines and open-string boxes LoadShift to the right and
// its finger markers inside the frame; its load handling moves them into place and hides the
// markers. Choosing a chord in either picker shows it in the name box, the diagram and the
// tablature. Everything the screen shows lives in its controls.
class ChordChart : public Form {
    Q_OBJECT
public:
    ChordChart();

    void loadHandling() override;

private:
    // The choice event of the picker that lists `list`.
    void chooseFrom(ChordList list);
    // Sets every tick, marker and caption, so nothing of the previous chord stays.
    void apply(const ChordView& view);
};

} // namespace plektaro::ui
