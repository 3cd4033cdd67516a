#pragma once

// The title screen's window as built: its control rows, the slide-in's stops and pace, and the
// table of what lights up under the pointer, with the proofs that hold them to the rows.

#include <plektaro/core/screens.h>
#include <plektaro/ui/toolkit/appearance.h>
#include <plektaro/ui/toolkit/form.h>
#include <plektaro/ui/toolkit/geometry.h>
#include <plektaro/ui/toolkit/layout.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace plektaro::screens::main_menu {

// A borderless window: no title bar, no task-bar button.
inline constexpr toolkit::TwipsRect WindowPlace{285, 990, 11070, 6690};
inline constexpr toolkit::FormSpec Window{nameOf(ScreenId::MainMenu), WindowPlace, true};

// The controls by what they are; the names are the controls' own.
inline constexpr std::string_view VersionLine = "Label1";
inline constexpr std::string_view ChordsLabel = "Label2"; // "Guitar Chords"
inline constexpr std::string_view ScalesLabel = "Label3";
inline constexpr std::string_view TunerLabel = "Label4";
inline constexpr std::string_view QuitLabel = "Label6";
inline constexpr std::string_view TitlePicture = "Image1";
inline constexpr std::string_view Backdrop = "Image2"; // the bordered picture under everything

inline constexpr toolkit::FontSpec MenuLabelFont{"MS Sans Serif", 18, false};
inline constexpr toolkit::FontSpec VersionLineFont{"MS Sans Serif", 12, false};

inline constexpr toolkit::Style MenuLabelStyle{.fore = toolkit::Yellow,
                                               .back = toolkit::Black,
                                               .align = toolkit::Alignment::Centre,
                                               .font = MenuLabelFont};
inline constexpr toolkit::Style VersionLineStyle{
    .fore = toolkit::Green, .transparent = true, .font = VersionLineFont};
inline constexpr toolkit::Style BackdropStyle{.border = true};

// The title picture and the version line start outside their final places: the picture left of
// the window's edge, the line right of it. The slide-in brings them in.
inline constexpr Twips TitleStartLeft = -3360;
inline constexpr Twips VersionStartLeft = 9240;

// Stored order is stacking order: the first row lies in front.
// clang-format off
inline constexpr std::array<toolkit::ControlRow, 7> Layout{{
    // name        kind                  container  left              top   width  height caption                    style
    {QuitLabel,    toolkit::Kind::Label, "",        4320,             4200, 2535,  495,   "Quit",                    MenuLabelStyle},
    {TunerLabel,   toolkit::Kind::Label, "",        4320,             3600, 2535,  495,   "Tuner",                   MenuLabelStyle},
    {ScalesLabel,  toolkit::Kind::Label, "",        4320,             3000, 2535,  495,   "Scales",                  MenuLabelStyle},
    {ChordsLabel,  toolkit::Kind::Label, "",        4320,             2400, 2535,  495,   "Guitar Chords",           MenuLabelStyle},
    {VersionLine,  toolkit::Kind::Label, "",        VersionStartLeft, 1800, 3375,  495,   "Version 1.0 For Windows", VersionLineStyle},
    {TitlePicture, toolkit::Kind::Image, "",        TitleStartLeft,   480,  3855,  1335},
    {Backdrop,     toolkit::Kind::Image, "",        120,              120,  10935, 6495,  {},                        BackdropStyle},
}};
// clang-format on

// The slide-in: on every tick, while the timer runs at its AnimationInterval, the version line
// moves left while it stands right of VersionStopsAtOrBefore and the title picture moves right
// while it stands left of TitleStopsAtOrAfter, each by StepsPerTick steps of AnimationStep.
inline constexpr int AnimationInterval = 5; // ms
inline constexpr Twips VersionStopsAtOrBefore = 4960;
inline constexpr Twips TitleStopsAtOrAfter = 3520;
inline constexpr Twips AnimationStep = 50;
inline constexpr int StepsPerTick = 5;

// How many ticks a control takes from `from` to past `stop`, at StepsPerTick * AnimationStep a
// tick.
constexpr int slideInTicksOf(Twips from, Twips stop) {
    const Twips perTick = StepsPerTick * AnimationStep;
    const Twips distance = from < stop ? stop - from : from - stop;
    return (distance + perTick - 1) / perTick;
}
// The slide-in lasts until the later of the two has stopped.
inline constexpr int SlideInTicks =
    std::max(slideInTicksOf(TitleStartLeft, TitleStopsAtOrAfter),
             slideInTicksOf(VersionStartLeft, VersionStopsAtOrBefore));

// The controls the screen works with.
inline constexpr auto VersionLineHandle = toolkit::handleOf<toolkit::Label>(Layout, VersionLine);
inline constexpr auto ChordsHandle = toolkit::handleOf<toolkit::Label>(Layout, ChordsLabel);
inline constexpr auto ScalesHandle = toolkit::handleOf<toolkit::Label>(Layout, ScalesLabel);
inline constexpr auto TunerHandle = toolkit::handleOf<toolkit::Label>(Layout, TunerLabel);
inline constexpr auto QuitHandle = toolkit::handleOf<toolkit::Label>(Layout, QuitLabel);
inline constexpr auto TitlePictureHandle = toolkit::handleOf<toolkit::Image>(Layout, TitlePicture);
inline constexpr auto BackdropHandle = toolkit::handleOf<toolkit::Image>(Layout, Backdrop);

// RGB(255, 15, 0): red with a trace of green, what "Tuner" and "Quit" light up in; "Guitar
// Chords" and "Scales" light up in pure Red.
inline constexpr toolkit::ColourValue WarmRed = 0x00000FFF;

// Which background each menu label takes, in order, when the pointer moves over one of them.
struct Paint {
    toolkit::Handle<toolkit::Label> label;
    toolkit::ColourValue colour;
};
inline constexpr std::size_t MenuLabelCount = 4;
struct HighlightRow {
    toolkit::Handle<toolkit::Label> pointerOver;
    std::array<Paint, MenuLabelCount> paints;
};
// clang-format off
inline constexpr std::array<HighlightRow, MenuLabelCount> Highlights{{
    // over        paints, in order
    {ChordsHandle, {{{TunerHandle,  toolkit::Black}, {ChordsHandle, toolkit::Red},   {ScalesHandle, toolkit::Black}, {QuitHandle,   toolkit::Black}}}},
    {ScalesHandle, {{{QuitHandle,   toolkit::Black}, {ScalesHandle, toolkit::Red},   {ChordsHandle, toolkit::Black}, {TunerHandle,  toolkit::Black}}}},
    {TunerHandle,  {{{ScalesHandle, toolkit::Black}, {ChordsHandle, toolkit::Black}, {QuitHandle,   toolkit::Black}, {TunerHandle,  WarmRed}}}},
    {QuitHandle,   {{{ScalesHandle, toolkit::Black}, {ChordsHandle, toolkit::Black}, {TunerHandle,  toolkit::Black}, {QuitHandle,   WarmRed}}}},
}};
// clang-format on

namespace detail {

// Each row paints every menu label once: the one under the pointer in a colour, the rest black.
constexpr bool highlightsPaintEachLabelOnce() {
    for (const HighlightRow& row : Highlights) {
        for (const HighlightRow& other : Highlights) {
            int paints = 0;
            for (const Paint& p : row.paints) {
                if (p.label.row != other.pointerOver.row)
                    continue;
                ++paints;
                const bool lit = p.label.row == row.pointerOver.row;
                if (lit != (p.colour != toolkit::Black))
                    return false;
            }
            if (paints != 1)
                return false;
        }
    }
    return true;
}
static_assert(highlightsPaintEachLabelOnce());

} // namespace detail

} // namespace plektaro::screens::main_menu
