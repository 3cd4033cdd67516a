#pragma once

#include "ui/toolkit/form.h"

namespace plektaro::ui {

// The scale viewer: pick a scale and a tonic, press the button, see the scale's picture.
class ScaleViewer : public Form {
    Q_OBJECT
public:
    ScaleViewer();

    void loadHandling() override;
    void unloadHandling() override;

private:
    // Command1's click: shows the picture file of the pair the two pickers hold, if any.
    void viewStep();
};

} // namespace plektaro::ui
