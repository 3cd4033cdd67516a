#include "tuner.h"

#include <array>

namespace plektaro::ui {

namespace {
constexpr FormSpec Window{
    "Form2", {1140, 1785, 9390, 5175},
     false
};

// clang-format off
constexpr std::array<MenuRow, 4> Menus{{
    {"mnufilee", "&File", "btm",       "&Back to Main"},
    {"mnufilee", "&File", "exndite",   "E&xit"},
    {"mnuvoo",   "&View", "mnuChords", "&Chords"},
    {"mnuvoo",   "&View", "scales",    "&Scales"},
}};
// clang-format on
} // namespace

Tuner::Tuner()
    : Form(Window) {
    addMenus(Menus);
}

} // namespace plektaro::ui
