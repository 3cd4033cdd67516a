#include <plektaro/ui/main_menu/main_menu.h>

#include <plektaro/core/screens.h>
#include <plektaro/ui/toolkit/layout.h>

#include <array>

namespace plektaro::screens {

using namespace toolkit;

namespace {

constexpr FormSpec Window{
    nameOf(ScreenId::MainMenu), {285, 990, 11070, 6690},
     true
};

constexpr Style MenuLabel{
    .fore = Yellow,
    .back = Black,
    .align = Alignment::Centre,
    .font = {"MS Sans Serif", 18, false}
};

// Stored order is stacking order: the first row lies in front.
// clang-format off
constexpr std::array<ControlRow, 7> Layout{{
    {"Label6", Kind::Label, "", 4320, 4200,  2535,  495, "Quit",          MenuLabel},
    {"Label4", Kind::Label, "", 4320, 3600,  2535,  495, "Tuner",         MenuLabel},
    {"Label3", Kind::Label, "", 4320, 3000,  2535,  495, "Scales",        MenuLabel},
    {"Label2", Kind::Label, "", 4320, 2400,  2535,  495, "Guitar Chords", MenuLabel},
    {"Label1", Kind::Label, "", 9240, 1800,  3375,  495, "Version 1.0 For Windows",
        {.fore = Green, .transparent = true, .font = {"MS Sans Serif", 12, false}}},
    {"Image1", Kind::Image, "", -3360, 480,  3855, 1335},
    {"Image2", Kind::Image, "", 120,   120, 10935, 6495, {}, {.border = true}},
}};
// clang-format on

// The slide-in: on every tick, while the timer runs at its 5 ms interval, the version line
// moves left while it stands right of 4960 and the title picture moves right while it stands
// left of 3520, each by five steps of 50 twips.
constexpr int AnimationInterval = 5; // ms
constexpr Twips VersionStopsAtOrBefore = 4960;
constexpr Twips TitleStopsAtOrAfter = 3520;
constexpr Twips AnimationStep = 50;
constexpr int StepsPerTick = 5;

// The layout's controls the screen works with.
constexpr Handle<Label> Label1 = handleOf<Label>(Layout, "Label1");
constexpr Handle<Label> Label2 = handleOf<Label>(Layout, "Label2");
constexpr Handle<Label> Label3 = handleOf<Label>(Layout, "Label3");
constexpr Handle<Label> Label4 = handleOf<Label>(Layout, "Label4");
constexpr Handle<Label> Label6 = handleOf<Label>(Layout, "Label6");
constexpr Handle<Image> Image1 = handleOf<Image>(Layout, "Image1");
constexpr Handle<Image> Image2 = handleOf<Image>(Layout, "Image2");

// Which background each menu label takes, in order, when the pointer moves over one of them.
// "Tuner" and "Quit" light up in 0x00000FFF, the other two in pure red.
struct Paint {
    Handle<Label> label;
    ColourValue colour;
};
struct HighlightRow {
    Handle<Label> pointerOver;
    std::array<Paint, 4> paints;
};
// clang-format off
constexpr std::array<HighlightRow, 4> Highlights{{
    {Label2, {{{Label4, Black}, {Label2, 0x000000FF}, {Label3, Black}, {Label6, Black}}}},
    {Label3, {{{Label6, Black}, {Label3, 0x000000FF}, {Label2, Black}, {Label4, Black}}}},
    {Label4, {{{Label3, Black}, {Label2, Black}, {Label6, Black}, {Label4, 0x00000FFF}}}},
    {Label6, {{{Label3, Black}, {Label2, Black}, {Label4, Black}, {Label6, 0x00000FFF}}}},
}};
// clang-format on

} // namespace

MainMenu::MainMenu()
    : Form(Window)
    , controls_(buildLayout(*this, Layout))
    , timer_(new Timer(this)) {
    controls_[Image1].setPicture(QImage(QStringLiteral(":/art/title.png")));
    // The labels act on the mouse alone; a screen reader finds them as buttons and presses them.
    setAccessibleDescription(tr("Main menu"));
    controls_[Image1].setAccessibleName(tr("Plektaro title over a fretboard"));
    controls_[Image2].setAccessibleName(tr("Border"));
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
    Label& version = controls_[Label1];
    if (timer_->interval() == AnimationInterval && version.left() > VersionStopsAtOrBefore)
        for (int i = 0; i < StepsPerTick; ++i)
            version.setLeft(version.left() - AnimationStep);
    Image& title = controls_[Image1];
    if (timer_->interval() == AnimationInterval && title.left() < TitleStopsAtOrAfter)
        for (int i = 0; i < StepsPerTick; ++i)
            title.setLeft(title.left() + AnimationStep);
}

void MainMenu::highlight(std::size_t row) {
    for (const Paint& p : Highlights[row].paints)
        controls_[p.label].setBackColour(p.colour);
}

} // namespace plektaro::screens
