#pragma once

#include "drawn.h"
#include "form.h"

#include <span>
#include <string_view>

namespace plektaro::ui {

enum class Kind { Label, Line, Shape, Image, Frame, PictureBox, ComboBox, CheckBox, CommandButton };

// How a control looks, where it differs from the toolkit's defaults.
struct Style {
    ColourValue fore = ButtonTextColour;
    ColourValue back = ButtonFaceColour;
    bool transparent = false; // labels: no background
    Alignment align = Alignment::Left;
    bool border = false; // labels and empty images: a sunken border
    FontSpec font = DefaultFont;
    int lineWidth = 1;   // lines: pixels
    bool invert = false; // lines: invert the pixels under the line
};

// One control of a screen's layout. For a line the four numbers are X1, Y1, X2, Y2; for every
// other kind Left, Top, Width, Height. All in twips, relative to `container` (empty: the
// window's client area), which must come earlier in the layout.
//
// Controls that share a name and differ by index (a control array) are named "Name(index)".
struct ControlRow {
    std::string_view name;
    Kind kind;
    std::string_view container;
    Twips a, b, c, d;
    std::string_view caption = {};
    Style style = {};
};

// Creates every control of `rows` in `form`, in stored order (the first stored lies in front).
void buildLayout(Form& form, std::span<const ControlRow> rows);

} // namespace plektaro::ui
