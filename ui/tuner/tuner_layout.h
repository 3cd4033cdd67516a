#pragma once

// The tuner's window as built: the three tuning panels stacked in one place, the string pictures
// each holds, the divider, the menus and what each Tunings item does, the pitch display's place,
// and the proofs that hold these tables to each other. Which sound a string plays in a tuning is
// a rule of core/tunings.h.

#include <plektaro/core/screens.h>
#include <plektaro/core/tunings.h>
#include <plektaro/ui/toolkit/appearance.h>
#include <plektaro/ui/toolkit/form.h>
#include <plektaro/ui/toolkit/geometry.h>
#include <plektaro/ui/toolkit/layout.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace plektaro::screens::tuner {

inline constexpr toolkit::TwipsRect WindowPlace{1140, 1785, 9390, 5175};
inline constexpr toolkit::FormSpec Window{nameOf(ScreenId::Tuner), WindowPlace, false};

// One tuning's panel: the frame that shows its six strings and the Tunings item that chooses it.
// In stored order, which is stacking order: "Standard" lies in front when the screen is made.
struct TuningPanel {
    std::string_view frame;
    TuningId tuning;
    std::string_view menuItem;
};

// clang-format off
inline constexpr std::array<TuningPanel, TuningCount> TuningPanels{{
    {"Frame1", TuningId::Standard, "std"},
    {"frame3", TuningId::DADGAD,   "dadgad"},
    {"Frame2", TuningId::DropD,    "dd"},
}};
// clang-format on

constexpr const TuningPanel& panelOf(TuningId tuning) {
    for (const TuningPanel& p : TuningPanels)
        if (p.tuning == tuning)
            return p;
    throw std::out_of_range("no panel of that tuning");
}

// The tuning whose panel is `frame`.
constexpr TuningId tuningOf(std::string_view frame) {
    for (const TuningPanel& p : TuningPanels)
        if (p.frame == frame)
            return p.tuning;
    throw std::out_of_range("no tuning panel of that name");
}

// The three panels share one rectangle, black with their tuning's caption in white.
inline constexpr toolkit::TwipsRect PanelPlace{2400, 120, 4455, 2895};
inline constexpr toolkit::Style PanelStyle{.fore = toolkit::White, .back = toolkit::Black};

// Where each string's picture lies in its panel, the same in every panel, string 1 first: the
// strips lie one under the other, each at its rest Top, 15 twips per pixel of its strip.
struct StringStrip {
    StringIndex string;
    Twips restTop;
    Twips width;
    Twips height;
};

inline constexpr Twips StringLeft = 360;

// clang-format off
inline constexpr std::array<StringStrip, StringCount> StringStrips{{
    // string rest top width height
    {1,       360,     3825, 375},
    {2,       735,     3840, 510},
    {3,       1245,    3840, 405},
    {4,       1650,    3840, 450},
    {5,       2100,    3840, 345},
    {6,       2445,    3840, 270},
}};
// clang-format on

constexpr const StringStrip& stripOf(StringIndex string) {
    return StringStrips.at(slotOf(string));
}

// Each strip lies right under the one before.
static_assert([] {
    for (std::size_t i = 1; i < StringStrips.size(); ++i)
        if (StringStrips[i].restTop != StringStrips[i - 1].restTop + StringStrips[i - 1].height)
            return false;
    return true;
}());

// One clickable string picture: its image, the frame that holds it and the string it shows.
struct StringPicture {
    std::string_view image;
    std::string_view frame;
    StringIndex string;
};

// clang-format off
inline constexpr std::array<StringPicture, TuningCount * StringCount> StringPictures{{
    {"Image1",  "Frame1", 1},
    {"Image2",  "Frame1", 2},
    {"Image3",  "Frame1", 3},
    {"Image4",  "Frame1", 4},
    {"Image5",  "Frame1", 5},
    {"Image6",  "Frame1", 6},
    {"Image8",  "Frame2", 1},
    {"Image9",  "Frame2", 2},
    {"Image10", "Frame2", 3},
    {"Image11", "Frame2", 4},
    {"Image12", "Frame2", 5},
    {"Image7",  "Frame2", 6},
    {"Image14", "frame3", 1},
    {"Image15", "frame3", 2},
    {"Image16", "frame3", 3},
    {"Image17", "frame3", 4},
    {"Image18", "frame3", 5},
    {"Image13", "frame3", 6},
}};
// clang-format on

// A clicked picture moves down by PressDepth twips while its sound starts, and comes back: Top
// is written PressWritesBeforeSound times before the sound starts and PressWritesAfterSound
// times after.
inline constexpr Twips PressDepth = 40;
inline constexpr int PressWritesBeforeSound = 21;
inline constexpr int PressWritesAfterSound = 27;

// The divider: an inverted line across the window under the panels.
inline constexpr std::string_view Divider = "Line1";
inline constexpr Twips DividerY = 3240;
inline constexpr toolkit::Style DividerStyle{.invert = true};
inline constexpr toolkit::ControlRow DividerRow{
    Divider, toolkit::Kind::Line, {}, 840, DividerY, 8640, DividerY, {}, DividerStyle};

constexpr toolkit::ControlRow panelRow(const TuningPanel& p) {
    const toolkit::TwipsRect& r = PanelPlace;
    toolkit::ControlRow row{p.frame, toolkit::Kind::Frame, {}, r.left, r.top, r.width, r.height};
    row.caption = rowOf(p.tuning).panelCaption;
    row.style = PanelStyle;
    return row;
}

constexpr toolkit::ControlRow pictureRow(const StringPicture& p) {
    const StringStrip& s = stripOf(p.string);
    return {p.image, toolkit::Kind::Image, p.frame, StringLeft, s.restTop, s.width, s.height};
}

// Stored order is stacking order: the first row lies in front. Each panel comes with its six
// string pictures, the panels in the order of TuningPanels, and the divider last.
inline constexpr std::size_t LayoutSize = TuningCount * (1 + StringCount) + 1;
inline constexpr std::array<toolkit::ControlRow, LayoutSize> Layout = [] {
    std::array<toolkit::ControlRow, LayoutSize> rows{};
    std::size_t n = 0;
    for (const TuningPanel& panel : TuningPanels) {
        rows[n++] = panelRow(panel);
        for (const StringPicture& picture : StringPictures)
            if (picture.frame == panel.frame)
                rows[n++] = pictureRow(picture);
    }
    rows[n++] = DividerRow;
    if (n != rows.size())
        throw "every panel holds six pictures";
    return rows;
}();

inline constexpr std::string_view TuningsMenu = "mnutunings";
inline constexpr std::string_view ViewMenu = "mnuvoo";

// clang-format off
inline constexpr std::array<toolkit::MenuRow, 7> Menus{{
    {"mnufilee",  "&File",    "btm",       "&Back to Main"},
    {"mnufilee",  "&File",    "exndite",   "E&xit"},
    {ViewMenu,    "&View",    "mnuChords", "&Chords"},
    {ViewMenu,    "&View",    "scales",    "&Scales"},
    {TuningsMenu, "&Tunings", "std",       "&Standard", true},
    {TuningsMenu, "&Tunings", "dd",        "&Drop D",   true},
    {TuningsMenu, "&Tunings", "dadgad",    "DAD&GAD",   true},
}};
// clang-format on

// The listening items, below the tunings and a separator: names and captions.
inline constexpr std::string_view ListenItem = "listen";
inline constexpr std::string_view ListenCaption = "&Listen";
inline constexpr std::string_view TickItem = "tick";
inline constexpr std::string_view TickCaption = "In-tune &Tick";
inline constexpr std::string_view InputMenu = "input";
inline constexpr std::string_view InputCaption = "&Input";

// The pitch display, in the black area right of the tuning panels: from the panels' top to their
// bottom, above the divider and clear of the sponsor panels, which begin below it.
inline constexpr toolkit::TwipsRect DisplayPlace{6975, 120, 2280, 2895};

// The controls the screen works with, and the Tunings items by their menu rows.
inline constexpr toolkit::Handle<toolkit::Line> DividerHandle =
    toolkit::handleOf<toolkit::Line>(Layout, Divider);
// Each panel's frame, in the order of TuningPanels.
inline constexpr auto PanelHandles =
    toolkit::handlesOf<toolkit::Frame>(Layout, TuningPanels, &TuningPanel::frame);
// Each string picture's image, in the order of StringPictures.
inline constexpr auto PictureHandles =
    toolkit::handlesOf<toolkit::Image>(Layout, StringPictures, &StringPicture::image);

constexpr toolkit::Handle<toolkit::Frame> panelHandleOf(TuningId tuning) {
    return toolkit::handleOf<toolkit::Frame>(Layout, panelOf(tuning).frame);
}
constexpr std::size_t itemOf(TuningId tuning) {
    return toolkit::menuItemRow(Menus, panelOf(tuning).menuItem);
}
inline constexpr auto StandardPanel = panelHandleOf(TuningId::Standard);
inline constexpr auto DropDPanel = panelHandleOf(TuningId::DropD);
inline constexpr auto DadgadPanel = panelHandleOf(TuningId::DADGAD);
inline constexpr std::size_t StandardItem = itemOf(TuningId::Standard);
inline constexpr std::size_t DropDItem = itemOf(TuningId::DropD);
inline constexpr std::size_t DadgadItem = itemOf(TuningId::DADGAD);

// What a click on each picture plays, in the order of StringPictures: its string in the tuning
// of the panel that holds it.
inline constexpr std::array<StringSound, StringPictures.size()> PictureSounds = [] {
    std::array<StringSound, StringPictures.size()> sounds{};
    for (std::size_t i = 0; i < sounds.size(); ++i)
        sounds[i] = soundFor(tuningOf(StringPictures[i].frame), StringPictures[i].string);
    return sounds;
}();

// The picture of each string in each tuning's panel, an index into StringPictures:
// PicturesOf[indexOf(tuning)][slotOf(string)].
inline constexpr auto PicturesOf = [] {
    std::array<std::array<std::size_t, StringCount>, TuningCount> pictures{};
    std::array<std::array<int, StringCount>, TuningCount> found{};
    for (std::size_t i = 0; i < StringPictures.size(); ++i) {
        const std::size_t tuning = indexOf(tuningOf(StringPictures[i].frame));
        const std::size_t string = slotOf(StringPictures[i].string);
        pictures[tuning][string] = i;
        ++found[tuning][string];
    }
    for (const auto& strings : found)
        for (int n : strings)
            if (n != 1)
                throw "each panel shows each string once";
    return pictures;
}();

// Choosing a tuning: each Tunings item shows and hides the panels and sets the check marks, in
// this order.
enum class Do { Show, Hide, Check, Uncheck };
struct Step {
    Do what;
    toolkit::Handle<toolkit::Frame> panel; // for Show and Hide
    std::size_t item;                      // a Tunings item's menu row, for Check and Uncheck
};
constexpr Step show(toolkit::Handle<toolkit::Frame> frame) {
    return {Do::Show, frame, 0};
}
constexpr Step hide(toolkit::Handle<toolkit::Frame> frame) {
    return {Do::Hide, frame, 0};
}
constexpr Step check(std::size_t item) {
    return {Do::Check, {}, item};
}
constexpr Step uncheck(std::size_t item) {
    return {Do::Uncheck, {}, item};
}
// The steps of the item that chooses `tuning`: one for each panel and one for each item.
struct TuningChoice {
    TuningId tuning;
    std::array<Step, 2 * TuningCount> steps;
};

// clang-format off
inline constexpr std::array<TuningChoice, TuningCount> TuningChoices{{
    {TuningId::Standard, {{show(StandardPanel),   hide(DropDPanel),    hide(DadgadPanel), check(StandardItem),   uncheck(DropDItem), uncheck(DadgadItem)}}},
    {TuningId::DropD,    {{show(DropDPanel),      hide(StandardPanel), hide(DadgadPanel), uncheck(StandardItem), check(DropDItem),   uncheck(DadgadItem)}}},
    {TuningId::DADGAD,   {{uncheck(StandardItem), uncheck(DropDItem),  check(DadgadItem), hide(StandardPanel),   hide(DropDPanel),   show(DadgadPanel)}}},
}};
// clang-format on

namespace detail {

static_assert(PanelHandles[0].row < PanelHandles[1].row &&
                  PanelHandles[1].row < PanelHandles[2].row,
              "TuningPanels lists the panels in stacking order");

constexpr std::string_view menuCaptionOf(std::string_view item) {
    return Menus[toolkit::menuItemRow(Menus, item)].itemCaption;
}

// Every panel carries its tuning's caption in the menu.
static_assert(std::ranges::all_of(TuningPanels, [](const TuningPanel& p) {
    return menuCaptionOf(p.menuItem) == rowOf(p.tuning).menuCaption;
}));

// After any choice exactly its own panel is shown and exactly its own item checked: each panel
// and each item is set once, to shown or checked only for the chosen tuning.
static_assert(std::ranges::all_of(TuningChoices, [](const TuningChoice& c) {
    for (std::size_t i = 0; i < TuningPanels.size(); ++i) {
        const std::size_t item = itemOf(TuningPanels[i].tuning);
        const bool chosen = TuningPanels[i].tuning == c.tuning;
        int frameSteps = 0;
        int itemSteps = 0;
        for (const Step& s : c.steps) {
            const bool onFrame = s.what == Do::Show || s.what == Do::Hide;
            if (onFrame && s.panel.row == PanelHandles[i].row &&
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

// Every tuning has its choice.
static_assert(std::ranges::all_of(TuningPanels, [](const TuningPanel& p) {
    return std::ranges::count(TuningChoices, p.tuning, &TuningChoice::tuning) == 1;
}));

static_assert(DisplayPlace.left > PanelPlace.left + PanelPlace.width);
static_assert(DisplayPlace.left + DisplayPlace.width <= WindowPlace.width);
static_assert(DisplayPlace.top + DisplayPlace.height < DividerY, "above the divider");

} // namespace detail

} // namespace plektaro::screens::tuner
