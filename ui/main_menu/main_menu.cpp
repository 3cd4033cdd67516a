#include "main_menu.h"

#include "ui/toolkit/layout.h"

#include <array>

namespace plektaro::ui {

namespace {

constexpr FormSpec Window{
    "Startup", {285, 990, 11070, 6690},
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

// Which background each menu label takes, in order, when the pointer moves over one of them.
// "Tuner" and "Quit" light up in 0x00000FFF, the other two in pure red.
struct Paint {
    std::string_view label;
    ColourValue colour;
};
struct HighlightRow {
    std::string_view pointerOver;
    std::array<Paint, 4> paints;
};
// clang-format off
constexpr std::array<HighlightRow, 4> Highlights{{
    {"Label2", {{{"Label4", Black}, {"Label2", 0x000000FF}, {"Label3", Black}, {"Label6", Black}}}},
    {"Label3", {{{"Label6", Black}, {"Label3", 0x000000FF}, {"Label2", Black}, {"Label4", Black}}}},
    {"Label4", {{{"Label3", Black}, {"Label2", Black}, {"Label6", Black}, {"Label4", 0x00000FFF}}}},
    {"Label6", {{{"Label3", Black}, {"Label2", Black}, {"Label4", Black}, {"Label6", 0x00000FFF}}}},
}};
// clang-format on

} // namespace

MainMenu::MainMenu()
    : Form(Window) {
    buildLayout(*this, Layout);
    control<Image>("Image1").setPicture(QImage(QStringLiteral(":/art/title.png")));
    auto* timer = new Timer(this);
    timer->setObjectName(QStringLiteral("Timer1"));
    connect(timer, &Timer::tick, this, &MainMenu::animationStep);
    for (const HighlightRow& row : Highlights)
        connect(&control<Label>(row.pointerOver), &Element::pointerMoved, this,
                [this, over = row.pointerOver] { highlight(over); });
}

void MainMenu::loadHandling() {
    control<Timer>("Timer1").setInterval(AnimationInterval);
}

void MainMenu::animationStep() {
    const Timer& timer = control<Timer>("Timer1");
    Label& version = control<Label>("Label1");
    if (timer.interval() == AnimationInterval && version.left() > VersionStopsAtOrBefore)
        for (int i = 0; i < StepsPerTick; ++i)
            version.setLeft(version.left() - AnimationStep);
    Image& title = control<Image>("Image1");
    if (timer.interval() == AnimationInterval && title.left() < TitleStopsAtOrAfter)
        for (int i = 0; i < StepsPerTick; ++i)
            title.setLeft(title.left() + AnimationStep);
}

void MainMenu::highlight(std::string_view pointerOver) {
    for (const HighlightRow& row : Highlights)
        if (row.pointerOver == pointerOver)
            for (const Paint& p : row.paints)
                control<Label>(p.label).setBackColour(p.colour);
}

} // namespace plektaro::ui
