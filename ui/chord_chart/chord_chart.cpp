#include "chord_chart.h"

#include <array>

namespace plektaro::ui {

namespace {
constexpr FormSpec Window{
    "Form1", {1530, 585, 9285, 7815},
     false
};

// clang-format off
constexpr std::array<MenuRow, 4> Menus{{
    {"mnuFile", "&File", "mnuExit", "E&xit"},
    {"mnuFile", "&File", "btm",     "&Back to Main"},
    {"mnuView", "&View", "bf",      "Tuner"},
    {"mnuView", "&View", "dadvg",   "Scales"},
}};
// clang-format on
} // namespace

ChordChart::ChordChart()
    : Form(Window) {
    addMenus(Menus);
}

} // namespace plektaro::ui
