#pragma once

#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/toolkit/form.h>
#include <plektaro/ui/toolkit/windows.h>

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace plektaro::toolkit {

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

// The kind of row that makes a control of type T. There is none for a type that is not one of
// the controls below: a handle of such a type stops the build.
template <class T> inline constexpr bool IsLayoutControl = false;
template <class T>
inline constexpr Kind KindOf = [] {
    static_assert(IsLayoutControl<T>, "no row of a layout makes a control of this type");
    return Kind::Label;
}();
template <> inline constexpr Kind KindOf<Label> = Kind::Label;
template <> inline constexpr Kind KindOf<Line> = Kind::Line;
template <> inline constexpr Kind KindOf<Shape> = Kind::Shape;
template <> inline constexpr Kind KindOf<Image> = Kind::Image;
template <> inline constexpr Kind KindOf<Frame> = Kind::Frame;
template <> inline constexpr Kind KindOf<PictureBox> = Kind::PictureBox;
template <> inline constexpr Kind KindOf<ComboBox> = Kind::ComboBox;
template <> inline constexpr Kind KindOf<CheckBox> = Kind::CheckBox;
template <> inline constexpr Kind KindOf<CommandButton> = Kind::CommandButton;

// A control of a layout, by the index of its row: what a screen keeps instead of a name.
template <class T> struct Handle { std::size_t row; };

// The handle of the row named `name`. Screens keep handles in constexpr variables, so the
// compiler evaluates this: a name that is not in the rows, or whose row makes another kind of
// control, stops the build.
template <class T, std::size_t N>
constexpr Handle<T> handleOf(const std::array<ControlRow, N>& rows, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].name != name)
            continue;
        if (rows[i].kind != KindOf<T>)
            throw "the row of that name makes another kind of control";
        return {i};
    }
    throw "no row of that name";
}

// The handles of the rows that a screen's table names, one per entry of `named`, in its order:
// entry i names its row by its `field` (by default its `name`). Checked like handleOf.
template <class T, class Entry, std::size_t M, std::size_t N>
constexpr std::array<Handle<T>, M> handlesOf(const std::array<ControlRow, N>& rows,
                                             const std::array<Entry, M>& named,
                                             std::string_view Entry::*field = &Entry::name) {
    std::array<Handle<T>, M> handles{};
    for (std::size_t i = 0; i < M; ++i)
        handles[i] = handleOf<T>(rows, named[i].*field);
    return handles;
}

// What buildLayout made: one control per row, in row order.
class Controls {
public:
    Controls() = default;
    explicit Controls(std::vector<QObject*> made)
        : made_(std::move(made)) {}

    // The control `handle` names. The handle's type was checked against its row when it was
    // made; should the control still be of another type, the program stops, in every build.
    template <class T> T& operator[](Handle<T> handle) const {
        auto* control = dynamic_cast<T*>(made_.at(handle.row));
        if (!control)
            failWrongType(handle.row);
        return *control;
    }

private:
    [[noreturn]] void failWrongType(std::size_t row) const;

    std::vector<QObject*> made_;
};

// Creates every control of `rows` in `form`, in stored order (the first stored lies in front),
// and returns them in that order.
Controls buildLayout(Form& form, std::span<const ControlRow> rows);

} // namespace plektaro::toolkit
