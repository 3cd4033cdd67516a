#pragma once

#include "core/units.h"

#include <QRect>

namespace plektaro::ui {

// A rectangle in twips, relative to the containing window client area, frame or picture box.
struct TwipsRect {
    Twips left = 0;
    Twips top = 0;
    Twips width = 0;
    Twips height = 0;
    friend constexpr bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

inline constexpr Twips TwipsPerPixel = 15;

// The only place where twips become pixels. Rounds to the nearest pixel, so layouts that are
// not whole pixels (3640 twips = 242.67 px) land on the closest one.
int toPixels(Twips twips);
QRect toPixels(const TwipsRect& rect);
QPoint toPixels(Point point);

// Keeps a child window's place in twips, exactly as set; Qt only ever sees the pixels.
template <class Widget> class Placed : public Widget {
public:
    using Widget::Widget;

    const TwipsRect& place() const { return place_; }
    Twips left() const { return place_.left; }
    Twips top() const { return place_.top; }
    Twips width() const { return place_.width; }
    Twips height() const { return place_.height; }

    void setPlace(const TwipsRect& rect) {
        place_ = rect;
        Widget::setGeometry(toPixels(place_));
    }
    void setLeft(Twips left) { setPlace({left, place_.top, place_.width, place_.height}); }
    void setTop(Twips top) { setPlace({place_.left, top, place_.width, place_.height}); }
    void setWidth(Twips width) { setPlace({place_.left, place_.top, width, place_.height}); }
    void setHeight(Twips height) { setPlace({place_.left, place_.top, place_.width, height}); }

private:
    TwipsRect place_{};
};

} // namespace plektaro::ui
