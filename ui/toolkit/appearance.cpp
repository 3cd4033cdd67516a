#include <plektaro/ui/toolkit/appearance.h>

#include <plektaro/ui/text/text.h>

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <array>
#include <cmath>

namespace plektaro::toolkit {

namespace {
// System colour index to palette role, for the indices that have a counterpart in Qt.
struct SystemColour {
    unsigned index;
    QPalette::ColorRole role;
};
// clang-format off
constexpr std::array<SystemColour, 16> SystemColours{{
    {4,  QPalette::Window},          // menu
    {5,  QPalette::Base},            // window background
    {7,  QPalette::WindowText},      // menu text
    {8,  QPalette::Text},            // window text
    {12, QPalette::Dark},            // application workspace
    {13, QPalette::Highlight},       // highlight
    {14, QPalette::HighlightedText}, // highlighted text
    {15, QPalette::Button},          // button face
    {16, QPalette::Mid},             // button shadow
    {17, QPalette::PlaceholderText}, // grey text
    {18, QPalette::ButtonText},      // button text
    {20, QPalette::Light},           // button highlight
    {21, QPalette::Shadow},          // 3D dark shadow
    {22, QPalette::Midlight},        // 3D light
    {23, QPalette::ToolTipText},     // tooltip text
    {24, QPalette::ToolTipBase},     // tooltip background
}};
// clang-format on

constexpr double PointsPerInch = 72.0;
constexpr double PixelsPerInch = 96.0;
} // namespace

QColor toQColor(ColourValue colour, const QPalette& palette) {
    if (colour & SystemColourFlag) {
        const unsigned index = colour & 0xFFu;
        for (const SystemColour& s : SystemColours)
            if (s.index == index)
                return palette.color(QPalette::Active, s.role);
        return palette.color(QPalette::Active, QPalette::Window);
    }
    return QColor(int(colour & 0xFFu), int((colour >> 8) & 0xFFu), int((colour >> 16) & 0xFFu));
}

QColor toQColor(ColourValue colour) {
    return toQColor(colour, QApplication::palette());
}

QFont toQFont(const FontSpec& wanted) {
    QFont font(wanted.face == "MS Sans Serif" ? QStringLiteral("Liberation Sans")
                                              : text::toQString(wanted.face));
    font.setPixelSize(int(std::lround(wanted.points * PixelsPerInch / PointsPerInch)));
    font.setBold(wanted.bold);
    return font;
}

void applyToolkitDefaults(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(app.style()->standardPalette());
    app.setFont(toQFont(DefaultFont));
}

} // namespace plektaro::toolkit
