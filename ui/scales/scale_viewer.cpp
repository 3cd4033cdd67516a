#include "scale_viewer.h"

#include <array>

namespace plektaro::ui {

namespace {
constexpr FormSpec Window{
    "sclaes", {1815, 1395, 9195, 5565},
     false
};

// clang-format off
constexpr std::array<MenuRow, 4> Menus{{
    {"mnuFile", "&File", "mnuBAck",    "&Back To Main"},
    {"mnuFile", "&File", "mnuENd",     "E&xit"},
    {"mnuview", "&View", "mnbuCHords", "Chords"},
    {"mnuview", "&View", "sgd",        "Tuner"},
}};
// clang-format on
} // namespace

ScaleViewer::ScaleViewer()
    : Form(Window) {
    addMenus(Menus);
}

} // namespace plektaro::ui
