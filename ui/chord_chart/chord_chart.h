#pragma once

#include "ui/toolkit/form.h"

namespace plektaro::ui {

// The chord chart: two chord pickers, a fretboard diagram and the chord in tablature.
class ChordChart : public Form {
    Q_OBJECT
public:
    ChordChart();
};

} // namespace plektaro::ui
