#pragma once

#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/toolkit/form.h>
#include <plektaro/ui/toolkit/layout.h>
#include <plektaro/ui/toolkit/windows.h>

#include <cstddef>

namespace plektaro::screens {

// The title screen and main menu: the title picture slides in from the left, the version line
// from the right, and four menu labels light up under the pointer.
class MainMenu : public toolkit::Form {
    Q_OBJECT
public:
    MainMenu();

    void loadHandling() override;

    // One tick of Timer1: the slide-in.
    void animationStep();

private:
    // The pointer moved over the label of highlight row `row`.
    void highlight(std::size_t row);

    toolkit::Controls controls_;
    toolkit::Timer* timer_;
};

} // namespace plektaro::screens
