/*
 * Rounds twips to whole pixels, number by number.
 */
#include <plektaro/ui/toolkit/geometry.h>

#include <cmath>

namespace plektaro::toolkit {

int toPixels(Twips twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / TwipsPerPixel));
}

QRect toPixels(const TwipsRect& rect) {
    // Sizes round apart from positions: left 7 and width 7 both give 0, though 14 twips give 1.
    return {toPixels(rect.left), toPixels(rect.top), toPixels(rect.width), toPixels(rect.height)};
}

QPoint toPixels(Point point) {
    return {toPixels(point.left), toPixels(point.top)};
}

} // namespace plektaro::toolkit
