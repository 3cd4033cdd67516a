#pragma once

#include <plektaro/core/units.h>

#include <QRect>

namespace plektaro::toolkit {

inline constexpr Twips TwipsPerPixel = 15;

// A rectangle in twips, relative to the containing window client area, frame or picture box.
struct TwipsRect {
    Twips left = 0;
    Twips top = 0;
    Twips width = 0;
    Twips height = 0;
    friend constexpr bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

// The only place where twips become pixels. Rounds to the nearest pixel, so layouts that are
// not whole pixels (3640 twips = 242.67 px) land on the closest one.
int toPixels(Twips twips);
QRect toPixels(const TwipsRect& rect);
QPoint toPixels(Point point);

// The place every control keeps in twips, drawn element or child window alike: the rectangle
// exactly as set, read and set whole or one edge at a time. `Self` supplies setPlace(), which
// stores the rectangle with storePlace() and then shows it (a child window moves its pixels, a
// drawn element repaints).
template <class Self> class TwipsPlacement {
public:
    const TwipsRect& place() const { return place_; }
    Twips left() const { return place_.left; }
    Twips top() const { return place_.top; }
    Twips width() const { return place_.width; }
    Twips height() const { return place_.height; }

    void setLeft(Twips left) { self().setPlace({left, place_.top, place_.width, place_.height}); }
    void setTop(Twips top) { self().setPlace({place_.left, top, place_.width, place_.height}); }
    void setWidth(Twips width) { self().setPlace({place_.left, place_.top, width, place_.height}); }
    void setHeight(Twips height) {
        self().setPlace({place_.left, place_.top, place_.width, height});
    }

protected:
    void storePlace(const TwipsRect& rect) { place_ = rect; }

private:
    Self& self() { return static_cast<Self&>(*this); }

    TwipsRect place_{};
};

// A child window placed in twips; Qt only ever sees the pixels.
template <class Widget> class Placed : public Widget, public TwipsPlacement<Placed<Widget>> {
    using Placement = TwipsPlacement<Placed<Widget>>;

public:
    using Widget::Widget;
    // The twips edges, not QWidget's pixel sizes.
    using Placement::height;
    using Placement::width;

    void setPlace(const TwipsRect& rect) {
        Placement::storePlace(rect);
        Widget::setGeometry(toPixels(rect));
    }
};

} // namespace plektaro::toolkit
