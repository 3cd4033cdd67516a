#pragma once

#include <plektaro/core/units.h>

#include <QColor>
#include <QFont>
#include <QPalette>

#include <cstdint>
#include <string_view>

class QApplication;

namespace plektaro::toolkit {

// A colour 0x00BBGGRR (red in the low byte). With the high bit set, 0x800000NN names the
// system colour with index NN instead.
using ColourValue = std::uint32_t;
inline constexpr ColourValue SystemColourFlag = 0x80000000u;
inline constexpr ColourValue ButtonFaceColour = 0x8000000Fu;
inline constexpr ColourValue WindowBackgroundColour = 0x80000005u;

// Colours the screens name by value.
inline constexpr ColourValue Black = 0x00000000;
inline constexpr ColourValue White = 0x00FFFFFF;
inline constexpr ColourValue Red = 0x000000FF;
inline constexpr ColourValue Green = 0x0000FF00;
inline constexpr ColourValue Yellow = 0x0000FFFF;
// The toolkit's default text colour (system colour 18, button text).
inline constexpr ColourValue ButtonTextColour = 0x80000012u;
inline constexpr ColourValue WindowTextColour = 0x80000008u;

// A ColourValue as Qt sees it: 0x00BBGGRR directly, 0x800000NN through the palette role of
// system colour NN.
QColor toQColor(ColourValue colour, const QPalette& palette);
QColor toQColor(ColourValue colour);

// A font as the screens name it: a face, a size in points and a weight.
struct FontSpec {
    std::string_view face = "MS Sans Serif";
    double points = 8.0;
    bool bold = false;
};
inline constexpr FontSpec DefaultFont{};

// Point sizes become pixel sizes at 96 dpi, so layouts do not depend on the display's dpi.
// "MS Sans Serif" is drawn in Liberation Sans, the closest installed face.
QFont toQFont(const FontSpec& wanted);

// The style, palette and default font every window of the program is built with.
void applyToolkitDefaults(QApplication& app);

} // namespace plektaro::toolkit
