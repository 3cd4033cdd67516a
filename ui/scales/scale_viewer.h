#pragma once

#include "ui/toolkit/form.h"

namespace plektaro::ui {

// The scale viewer: pick a scale and a tonic, press the button, see the scale's picture.
class ScaleViewer : public Form {
    Q_OBJECT
public:
    ScaleViewer();
};

} // namespace plektaro::ui
