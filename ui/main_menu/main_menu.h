#pragma once

#include "ui/toolkit/drawn.h"
#include "ui/toolkit/form.h"
#include "ui/toolkit/windows.h"

namespace plektaro::ui {

// The title screen and main menu: the title picture slides in from the left, the version line
// from the right, and four menu labels light up under the pointer.
class MainMenu : public Form {
    Q_OBJECT
public:
    MainMenu();

    void loadHandling() override;

    // One tick of Timer1: the slide-in.
    void animationStep();

private:
    void highlight(std::string_view pointerOver);
};

} // namespace plektaro::ui
