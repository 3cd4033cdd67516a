#pragma once

// The scale viewer's window as built: its control rows and menu rows, the handles the screen
// works through, and the proof that holds the added notice line to the rows around it.

#include <plektaro/core/scale_catalogue.h>
#include <plektaro/core/screens.h>
#include <plektaro/ui/toolkit/appearance.h>
#include <plektaro/ui/toolkit/form.h>
#include <plektaro/ui/toolkit/layout.h>

#include <array>
#include <string_view>

namespace plektaro::screens::scale_viewer {

// clang-format off
// The window: its name, its client area on the screen (left, top, width, height), a border.
inline constexpr toolkit::FormSpec Window{
    nameOf(ScreenId::ScaleViewer), {1815, 1395, 9195, 5565}, false};

inline constexpr std::array<toolkit::MenuRow, 4> Menus{{
    {"mnuFile", "&File", "mnuBAck",    "&Back To Main"},
    {"mnuFile", "&File", "mnuENd",     "E&xit"},
    {"mnuview", "&View", "mnbuCHords", "Chords"},
    {"mnuview", "&View", "sgd",        "Tuner"},
}};
// clang-format on

inline constexpr std::string_view ViewMenu = "mnuview";

inline constexpr toolkit::Style CaptionStyle{.transparent = true};
inline constexpr toolkit::Style PictureStyle{.back = toolkit::WindowBackgroundColour};
inline constexpr toolkit::Style DividerStyle{.invert = true};
inline constexpr toolkit::Style NoticeStyle{
    .fore = toolkit::White, .transparent = true, .font = {"MS Sans Serif", 7.5, false}
};

// Stored order is stacking order: the first row lies in front.
// clang-format off
inline constexpr std::array<toolkit::ControlRow, 8> Layout{{
    // name         kind                          container left  top   width height caption           style
    {"Minorx",     toolkit::Kind::PictureBox,    "",       1080, 480,  7095, 2535,  {},               PictureStyle},
    {"Label1",     toolkit::Kind::Label,         "",       1080, 3240, 855,  255,   "Scale:",         CaptionStyle},
    {"Combo1",     toolkit::Kind::ComboBox,      "",       1800, 3240, 2295, 315,   ScalePrompt},
    {"Label2",     toolkit::Kind::Label,         "",       4200, 3240, 615,  255,   "Tonic:",         CaptionStyle},
    {"Combo2",     toolkit::Kind::ComboBox,      "",       4800, 3240, 1455, 315,   TonicPrompt},
    {"Command1",   toolkit::Kind::CommandButton, "",       6360, 3240, 1815, 375,   "&Click to View"},
    {"Line1",      toolkit::Kind::Line,          "",       240,  3720, 9000, 3720,  {},               DividerStyle},
    // One line in the strip between the picture and the pickers, empty but for a left-handed
    // view that has to show a right-handed picture.
    {"handNotice", toolkit::Kind::Label,         "",       1080, 3015, 7095, 225,   {},               NoticeStyle},
}};
// clang-format on

// The controls the screen works with.
inline constexpr auto PictureHandle = toolkit::handleOf<toolkit::PictureBox>(Layout, "Minorx");
inline constexpr auto ScaleCaptionHandle = toolkit::handleOf<toolkit::Label>(Layout, "Label1");
inline constexpr auto ScalePickerHandle = toolkit::handleOf<toolkit::ComboBox>(Layout, "Combo1");
inline constexpr auto TonicCaptionHandle = toolkit::handleOf<toolkit::Label>(Layout, "Label2");
inline constexpr auto TonicPickerHandle = toolkit::handleOf<toolkit::ComboBox>(Layout, "Combo2");
inline constexpr auto ViewButtonHandle =
    toolkit::handleOf<toolkit::CommandButton>(Layout, "Command1");
inline constexpr auto DividerHandle = toolkit::handleOf<toolkit::Line>(Layout, "Line1");
inline constexpr auto HandNoticeHandle = toolkit::handleOf<toolkit::Label>(Layout, "handNotice");

// The notice fills the strip between the picture and the row of pickers, as wide as the picture,
// so it covers nothing else the window shows.
constexpr bool noticeFillsTheStripUnderThePicture() {
    // a, b, c, d: left, top, width, height
    const toolkit::ControlRow& picture = Layout[PictureHandle.row];
    const toolkit::ControlRow& notice = Layout[HandNoticeHandle.row];
    const toolkit::ControlRow& pickers = Layout[ScalePickerHandle.row];
    return notice.a == picture.a && notice.c == picture.c && notice.b == picture.b + picture.d &&
           notice.b + notice.d == pickers.b;
}
static_assert(noticeFillsTheStripUnderThePicture(), "the hand notice is off its strip");

} // namespace plektaro::screens::scale_viewer
