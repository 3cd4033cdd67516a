#include "tuner.h"

#include "core/screens.h"
#include "ui/text/text.h"
#include "ui/toolkit/drawn.h"
#include "ui/toolkit/layout.h"
#include "ui/toolkit/windows.h"

#include <QAction>
#include <QKeySequence>
#include <QShortcut>

#include <algorithm>
#include <array>

namespace plektaro::screens {

using namespace toolkit;

namespace {
constexpr FormSpec Window{
    nameOf(ScreenId::Tuner), {1140, 1785, 9390, 5175},
     false
};

constexpr Style Panel{.fore = White, .back = Black};
constexpr TwipsRect PanelPlace{2400, 120, 4455, 2895};

constexpr const TuningPanel& panelOf(TuningId tuning) {
    for (const TuningPanel& p : TuningPanels)
        if (p.tuning == tuning)
            return p;
    throw std::out_of_range("no panel of that tuning");
}

constexpr ControlRow panelRow(const TuningPanel& panel) {
    const TwipsRect& r = PanelPlace;
    return {panel.frame, Kind::Frame, {},       r.left,
            r.top,       r.width,     r.height, rowOf(panel.tuning).panelCaption,
            Panel};
}

// Stored order is stacking order: the first row lies in front. The three panels share one
// rectangle, Standard in front, then DADGAD, then Drop D; each holds its six string pictures.
constexpr std::array<TuningId, TuningCount> StackingOrder{TuningId::Standard, TuningId::DADGAD,
                                                          TuningId::DropD};
constexpr std::array<ControlRow, TuningCount*(1 + StringCount) + 1> Layout = [] {
    std::array<ControlRow, TuningCount*(1 + StringCount) + 1> rows{};
    std::size_t n = 0;
    for (TuningId tuning : StackingOrder) {
        const TuningPanel& panel = panelOf(tuning);
        rows[n++] = panelRow(panel);
        for (const StringPicture& picture : StringPictures) {
            if (picture.frame != panel.frame)
                continue;
            const StringStrip& strip = stripOf(picture.string);
            rows[n++] = {picture.image, Kind::Image, panel.frame, StringLeft,
                         strip.restTop, strip.width, strip.height};
        }
    }
    rows[n++] = {"Line1", Kind::Line, {}, 840, 3240, 8640, 3240, {}, {.invert = true}};
    if (n != rows.size())
        throw "every panel holds six pictures";
    return rows;
}();

// clang-format off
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

constexpr Handle<Frame> Frame1 = handleOf<Frame>(Layout, "Frame1");
constexpr Handle<Frame> Frame2 = handleOf<Frame>(Layout, "Frame2");
constexpr Handle<Frame> frame3 = handleOf<Frame>(Layout, "frame3");
constexpr Handle<Line> Line1 = handleOf<Line>(Layout, "Line1");
// The Tunings items, by their menu rows ("std" with a mark, to keep clear of the namespace).
constexpr std::size_t std_ = menuItemRow(Menus, "std");
constexpr std::size_t dd = menuItemRow(Menus, "dd");
constexpr std::size_t dadgad = menuItemRow(Menus, "dadgad");

// Each string picture's image and the frame that holds it, in the order of StringPictures.
constexpr auto PictureImages = handlesOf<Image>(Layout, StringPictures, &StringPicture::image);
constexpr auto PictureFrames = handlesOf<Frame>(Layout, StringPictures, &StringPicture::frame);

// Each panel's frame, in the order of TuningPanels, which is stacking order.
constexpr auto PanelFrames = handlesOf<Frame>(Layout, TuningPanels, &TuningPanel::frame);
static_assert(PanelFrames[0].row < PanelFrames[1].row && PanelFrames[1].row < PanelFrames[2].row,
              "TuningPanels lists the panels in stacking order");

// Choosing a tuning: each Tunings item shows and hides the panels and sets the check marks, in
// this order.
enum class Do { Show, Hide, Check, Uncheck };
struct Step {
    Do what;
    Handle<Frame> panel; // for Show and Hide
    std::size_t item;    // a Tunings item's menu row, for Check and Uncheck
};
constexpr Step show(Handle<Frame> frame) {
    return {Do::Show, frame, 0};
}
constexpr Step hide(Handle<Frame> frame) {
    return {Do::Hide, frame, 0};
}
constexpr Step check(std::size_t item) {
    return {Do::Check, {}, item};
}
constexpr Step uncheck(std::size_t item) {
    return {Do::Uncheck, {}, item};
}
struct TuningChoice {
    std::size_t item;
    std::array<Step, 6> steps;
};

// clang-format off
constexpr std::array<TuningChoice, TuningCount> TuningChoices{{
    {std_,   {{show(Frame1), hide(Frame2), hide(frame3),  check(std_),   uncheck(dd),  uncheck(dadgad)}}},
    {dd,     {{show(Frame2), hide(Frame1), hide(frame3),  uncheck(std_), check(dd),    uncheck(dadgad)}}},
    {dadgad, {{uncheck(std_), uncheck(dd), check(dadgad), hide(Frame1),  hide(Frame2), show(frame3)}}},
}};
// clang-format on

constexpr std::string_view menuCaptionOf(std::string_view item) {
    return Menus[menuItemRow(Menus, item)].itemCaption;
}

// Every panel carries its tuning's caption in the menu.
static_assert(std::ranges::all_of(TuningPanels, [](const TuningPanel& p) {
    return menuCaptionOf(p.menuItem) == rowOf(p.tuning).menuCaption;
}));

// After any choice exactly its own panel is shown and exactly its own item checked: each panel
// and each item is set once, to shown or checked only for the chosen tuning.
static_assert(std::ranges::all_of(TuningChoices, [](const TuningChoice& c) {
    for (std::size_t i = 0; i < TuningPanels.size(); ++i) {
        const std::size_t item = menuItemRow(Menus, TuningPanels[i].menuItem);
        const bool chosen = item == c.item;
        int frameSteps = 0;
        int itemSteps = 0;
        for (const Step& s : c.steps) {
            const bool onFrame = s.what == Do::Show || s.what == Do::Hide;
            if (onFrame && s.panel.row == PanelFrames[i].row &&
                s.what == (chosen ? Do::Show : Do::Hide))
                ++frameSteps;
            if (!onFrame && s.item == item && s.what == (chosen ? Do::Check : Do::Uncheck))
                ++itemSteps;
        }
        if (frameSteps != 1 || itemSteps != 1)
            return false;
    }
    return true;
}));

QImage stringStrip(StringIndex string) {
    return QImage(QStringLiteral(":/art/strings/string%1.bmp").arg(string));
}

} // namespace

Tuner::Tuner(const sound::SoundPlayerFactory& makePlayer)
    : Form(Window, Menus) {
    controls_ = buildLayout(*this, Layout);
    menuItems()[std_]->setChecked(true);
    for (std::size_t choice = 0; choice < TuningChoices.size(); ++choice)
        connect(menuItems()[TuningChoices[choice].item], &QAction::triggered, this,
                [this, choice] { choose(choice); });

    std::array<QImage, StringCount> strips;
    for (StringIndex string = FirstString; string <= LastString; ++string)
        strips[slotOf(string)] = stringStrip(string);
    for (std::size_t i = 0; i < StringPictures.size(); ++i) {
        const StringPicture& picture = StringPictures[i];
        Image& image = controls_[PictureImages[i]];
        image.setPicture(strips[slotOf(picture.string)]);
        connect(&image, &Element::clicked, this, [this, i] { play(i); });
        const StringSoundRow& sound = rowOf(soundFor(tuningOf(picture.frame), picture.string));
        const QString string = tr("String %1, %2%3")
                                   .arg(picture.string)
                                   .arg(text::toQString(sound.note))
                                   .arg(sound.octave);
        image.setToolTip(tr("%1: click or press %2 to hear it").arg(string).arg(picture.string));
        image.setAccessibleName(string);
    }
    setAccessibleDescription(tr("Tuner"));
    controls_[Line1].setAccessibleName(tr("Divider"));
    // A window shortcut, so the keys work whatever has the focus in the window.
    for (StringIndex string = FirstString; string <= LastString; ++string) {
        auto* key = new QShortcut(QKeySequence(Qt::Key_0 + string), this);
        connect(key, &QShortcut::activated, this, [this, string] { playString(string); });
    }

    // The players are no windows: nothing of them is ever seen.
    for (const StringSoundRow& sound : StringSounds)
        players_[indexOf(sound.sound)] = makePlayer(text::toQString(sound.file));
}

Tuner::~Tuner() = default;

void Tuner::playString(StringIndex string) {
    // The panel in front is the first shown one in stacking order.
    for (std::size_t panel = 0; panel < TuningPanels.size(); ++panel) {
        if (controls_[PanelFrames[panel]].isHidden())
            continue;
        for (std::size_t i = 0; i < StringPictures.size(); ++i)
            if (PictureFrames[i].row == PanelFrames[panel].row &&
                StringPictures[i].string == string)
                return play(i);
        return;
    }
}

void Tuner::choose(std::size_t choice) {
    for (const Step& step : TuningChoices[choice].steps) {
        switch (step.what) {
        case Do::Show:
            controls_[step.panel].show();
            break;
        case Do::Hide:
            controls_[step.panel].hide();
            break;
        case Do::Check:
            menuItems()[step.item]->setChecked(true);
            break;
        case Do::Uncheck:
            menuItems()[step.item]->setChecked(false);
            break;
        }
    }
}

void Tuner::play(std::size_t index) {
    const StringPicture& picture = StringPictures[index];
    const Twips restTop = stripOf(picture.string).restTop;
    for (const auto& player : players_)
        player->reset();
    // Nothing repaints between these writes, so the press may never be seen; every click ends
    // with the picture at its rest Top.
    Image& image = controls_[PictureImages[index]];
    for (int i = 0; i < PressWritesBeforeSound; ++i)
        image.setTop(restTop + PressDepth);
    player(soundFor(tuningOf(picture.frame), picture.string)).play();
    for (int i = 0; i < PressWritesAfterSound; ++i)
        image.setTop(restTop + PressDepth);
    image.setTop(restTop);
}

} // namespace plektaro::screens
