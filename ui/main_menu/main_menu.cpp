/*
 * Builds the menu window and runs its slide-in and highlighting. The constructor wires the timer
 * and the pointer; loadHandling then sets the interval that animationStep looks for before it
 * moves anything. A pointer move carries a row number into Highlights, which holds the colours to
 * paint.
 */
#include <plektaro/ui/main_menu/main_menu.h>

#include <plektaro/ui/main_menu/main_menu_layout.h>
#include <plektaro/ui/toolkit/layout.h>

namespace plektaro::screens {

using namespace toolkit;
using namespace main_menu;

MainMenu::MainMenu()
    : Form(Window)
    , controls_(buildLayout(*this, Layout))
    , timer_(new Timer(this)) {
    controls_[TitlePictureHandle].setPicture(QImage(QStringLiteral(":/art/title.png")));
    // The labels act on the mouse alone; a screen reader finds them as buttons and presses them.
    setAccessibleDescription(tr("Main menu"));
    controls_[TitlePictureHandle].setAccessibleName(tr("Plektaro title over a fretboard"));
    controls_[BackdropHandle].setAccessibleName(tr("Border"));
    timer_->setObjectName(QStringLiteral("Timer1"));
    connect(timer_, &Timer::tick, this, &MainMenu::animationStep);
    for (std::size_t row = 0; row < Highlights.size(); ++row)
        connect(&controls_[Highlights[row].pointerOver], &Element::pointerMoved, this,
                [this, row] { highlight(row); });
}

void MainMenu::loadHandling() {
    timer_->setInterval(AnimationInterval);
}

void MainMenu::animationStep() {
    Label& version = controls_[VersionLineHandle];
    // The stop is tested once a tick, before all five steps, so a control can pass it by less than
    // 250 twips: the version line goes from 9240 to 4740 in 18 ticks, the title from -3360 to 3640
    // in 28.
    if (timer_->interval() == AnimationInterval && version.left() > VersionStopsAtOrBefore)
        for (int i = 0; i < StepsPerTick; ++i)
            version.setLeft(version.left() - AnimationStep);
    Image& title = controls_[TitlePictureHandle];
    if (timer_->interval() == AnimationInterval && title.left() < TitleStopsAtOrAfter)
        for (int i = 0; i < StepsPerTick; ++i)
            title.setLeft(title.left() + AnimationStep);
}

void MainMenu::highlight(std::size_t row) {
    for (const Paint& p : Highlights[row].paints)
        controls_[p.label].setBackColour(p.colour);
}

} // namespace plektaro::screens
