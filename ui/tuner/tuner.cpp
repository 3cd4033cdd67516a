#include "tuner.h"

#include "ui/toolkit/drawn.h"
#include "ui/toolkit/layout.h"
#include "ui/toolkit/windows.h"

#include <QAction>
#include <QKeySequence>
#include <QShortcut>

#include <algorithm>
#include <array>

namespace plektaro::ui {

namespace {
constexpr FormSpec Window{
    "Form2", {1140, 1785, 9390, 5175},
     false
};

constexpr Style Panel{.fore = White, .back = Black};
constexpr Twips StringLeft = 360;

// Stored order is stacking order: the first row lies in front. The three panels share one
// rectangle; each string's picture is 15 twips per pixel of its strip.
// clang-format off
constexpr std::array<ControlRow, 22> Layout{{
    {"Frame1",  Kind::Frame, "",       2400,  120, 4455, 2895, "Standard", Panel},
    {"Image1",  Kind::Image, "Frame1",  360,  360, 3825,  375},
    {"Image2",  Kind::Image, "Frame1",  360,  735, 3840,  510},
    {"Image3",  Kind::Image, "Frame1",  360, 1245, 3840,  405},
    {"Image4",  Kind::Image, "Frame1",  360, 1650, 3840,  450},
    {"Image5",  Kind::Image, "Frame1",  360, 2100, 3840,  345},
    {"Image6",  Kind::Image, "Frame1",  360, 2445, 3840,  270},
    {"frame3",  Kind::Frame, "",       2400,  120, 4455, 2895, "DADGAD",   Panel},
    {"Image14", Kind::Image, "frame3",  360,  360, 3825,  375},
    {"Image15", Kind::Image, "frame3",  360,  735, 3840,  510},
    {"Image16", Kind::Image, "frame3",  360, 1245, 3840,  405},
    {"Image17", Kind::Image, "frame3",  360, 1650, 3840,  450},
    {"Image18", Kind::Image, "frame3",  360, 2100, 3840,  345},
    {"Image13", Kind::Image, "frame3",  360, 2445, 3840,  270},
    {"Frame2",  Kind::Frame, "",       2400,  120, 4455, 2895, "Drop D",   Panel},
    {"Image8",  Kind::Image, "Frame2",  360,  360, 3825,  375},
    {"Image9",  Kind::Image, "Frame2",  360,  735, 3840,  510},
    {"Image10", Kind::Image, "Frame2",  360, 1245, 3840,  405},
    {"Image11", Kind::Image, "Frame2",  360, 1650, 3840,  450},
    {"Image12", Kind::Image, "Frame2",  360, 2100, 3840,  345},
    {"Image7",  Kind::Image, "Frame2",  360, 2445, 3840,  270},
    {"Line1",   Kind::Line,  "",        840, 3240, 8640, 3240, {}, {.invert = true}},
}};

constexpr std::array<MenuRow, 7> Menus{{
    {"mnufilee",   "&File",    "btm",       "&Back to Main"},
    {"mnufilee",   "&File",    "exndite",   "E&xit"},
    {"mnuvoo",     "&View",    "mnuChords", "&Chords"},
    {"mnuvoo",     "&View",    "scales",    "&Scales"},
    {"mnutunings", "&Tunings", "std",       "&Standard", true},
    {"mnutunings", "&Tunings", "dd",        "&Drop D",   true},
    {"mnutunings", "&Tunings", "dadgad",    "DAD&GAD",   true},
}};
// clang-format on

// Choosing a tuning: each Tunings item shows and hides the panels and sets the check marks, in
// this order.
enum class Do { Show, Hide, Check, Uncheck };
struct Step {
    Do what;
    std::string_view target; // a panel for Show and Hide, a Tunings item for Check and Uncheck
};
constexpr Step show(std::string_view frame) {
    return {Do::Show, frame};
}
constexpr Step hide(std::string_view frame) {
    return {Do::Hide, frame};
}
constexpr Step check(std::string_view item) {
    return {Do::Check, item};
}
constexpr Step uncheck(std::string_view item) {
    return {Do::Uncheck, item};
}
struct TuningChoice {
    std::string_view item;
    std::array<Step, 6> steps;
};

// clang-format off
constexpr std::array<TuningChoice, TuningCount> TuningChoices{{
    {"std",    {{show("Frame1"), hide("Frame2"), hide("frame3"),  check("std"),   uncheck("dd"),  uncheck("dadgad")}}},
    {"dd",     {{show("Frame2"), hide("Frame1"), hide("frame3"),  uncheck("std"), check("dd"),    uncheck("dadgad")}}},
    {"dadgad", {{uncheck("std"), uncheck("dd"),  check("dadgad"), hide("Frame1"), hide("Frame2"), show("frame3")}}},
}};
// clang-format on

constexpr const ControlRow& layoutRow(std::string_view name) {
    for (const ControlRow& row : Layout)
        if (row.name == name)
            return row;
    throw std::out_of_range("no control of that name");
}

constexpr std::string_view menuCaptionOf(std::string_view item) {
    for (const MenuRow& row : Menus)
        if (row.item == item)
            return row.itemCaption;
    throw std::out_of_range("no menu item of that name");
}

// Every panel carries its tuning's captions, in the layout and in the menu.
static_assert(std::ranges::all_of(TuningPanels, [](const TuningPanel& p) {
    return layoutRow(p.frame).kind == Kind::Frame &&
           layoutRow(p.frame).caption == rowOf(p.tuning).panelCaption &&
           menuCaptionOf(p.menuItem) == rowOf(p.tuning).menuCaption;
}));

// Every string picture is an image of the layout, in its panel at its rest Top, as large as the
// same string's picture in the first panel; and the layout has no other image.
static_assert(std::ranges::all_of(StringPictures, [](const StringPicture& s) {
    const ControlRow& row = layoutRow(s.image);
    const ControlRow& first = layoutRow(StringPictures[std::size_t(s.string - FirstString)].image);
    return row.kind == Kind::Image && row.container == s.frame && row.a == StringLeft &&
           row.b == s.restTop && row.c == first.c && row.d == first.d;
}));
static_assert(std::size_t(std::ranges::count(Layout, Kind::Image, &ControlRow::kind)) ==
              StringPictures.size());

// After any choice exactly its own panel is shown and exactly its own item checked: each panel
// and each item is set once, to shown or checked only for the chosen tuning.
static_assert(std::ranges::all_of(TuningChoices, [](const TuningChoice& c) {
    return std::ranges::all_of(TuningPanels, [&c](const TuningPanel& p) {
        const bool chosen = p.menuItem == c.item;
        int frameSteps = 0;
        int itemSteps = 0;
        for (const Step& s : c.steps) {
            if (s.target == p.frame && s.what == (chosen ? Do::Show : Do::Hide))
                ++frameSteps;
            if (s.target == p.menuItem && s.what == (chosen ? Do::Check : Do::Uncheck))
                ++itemSteps;
        }
        return frameSteps == 1 && itemSteps == 1;
    });
}));

void choose(Form& form, const TuningChoice& choice) {
    for (const Step& step : choice.steps) {
        switch (step.what) {
        case Do::Show:
            form.control<Frame>(step.target).show();
            break;
        case Do::Hide:
            form.control<Frame>(step.target).hide();
            break;
        case Do::Check:
            form.menuItem(step.target)->setChecked(true);
            break;
        case Do::Uncheck:
            form.menuItem(step.target)->setChecked(false);
            break;
        }
    }
}

QImage stringStrip(StringIndex string) {
    return QImage(QStringLiteral(":/art/strings/string%1.bmp").arg(string));
}

} // namespace

Tuner::Tuner(const SoundPlayerFactory& makePlayer)
    : Form(Window) {
    buildLayout(*this, Layout);
    addMenus(Menus);
    menuItem("std")->setChecked(true);
    for (const TuningChoice& choice : TuningChoices)
        connect(menuItem(choice.item), &QAction::triggered, this,
                [this, &choice] { choose(*this, choice); });

    std::array<QImage, StringCount> strips;
    for (StringIndex string = FirstString; string <= LastString; ++string)
        strips[std::size_t(string - FirstString)] = stringStrip(string);
    for (const StringPicture& picture : StringPictures) {
        Image& image = control<Image>(picture.image);
        image.setPicture(strips[std::size_t(picture.string - FirstString)]);
        connect(&image, &Element::clicked, this, [this, &picture] { play(picture); });
        const StringSoundRow& sound = rowOf(soundFor(tuningOf(picture.frame), picture.string));
        image.setToolTip(tr("String %1, %2%3: click or press %1 to hear it")
                             .arg(picture.string)
                             .arg(toQString(sound.note))
                             .arg(sound.octave));
    }
    // A window shortcut, so the keys work whatever has the focus in the window.
    for (StringIndex string = FirstString; string <= LastString; ++string) {
        auto* key = new QShortcut(QKeySequence(Qt::Key_0 + string), this);
        connect(key, &QShortcut::activated, this, [this, string] { playString(string); });
    }

    // The players are no windows: nothing of them is ever seen.
    for (const StringSoundRow& sound : StringSounds)
        players_[indexOf(sound.sound)] = makePlayer(toQString(sound.file));
}

Tuner::~Tuner() = default;

void Tuner::playString(StringIndex string) {
    // The panel in front is the first shown one in stacking order.
    for (const TuningPanel& panel : TuningPanels) {
        if (control<Frame>(panel.frame).isHidden())
            continue;
        for (const StringPicture& picture : StringPictures)
            if (picture.frame == panel.frame && picture.string == string)
                return play(picture);
        return;
    }
}

void Tuner::play(const StringPicture& picture) {
    for (const auto& player : players_)
        player->reset();
    // Nothing repaints between these writes, so the press may never be seen; every click ends
    // with the picture at its rest Top.
    Image& image = control<Image>(picture.image);
    for (int i = 0; i < PressWritesBeforeSound; ++i)
        image.setTop(picture.restTop + PressDepth);
    player(soundFor(tuningOf(picture.frame), picture.string)).play();
    for (int i = 0; i < PressWritesAfterSound; ++i)
        image.setTop(picture.restTop + PressDepth);
    image.setTop(picture.restTop);
}

} // namespace plektaro::ui
