#pragma once

#include <plektaro/ui/toolkit/container.h>

#include <QImage>

namespace plektaro::toolkit {

enum class Alignment { Left, Right, Centre };

// A text label. Opaque labels fill their rectangle with their background colour first;
// transparent ones let the container show through. The text wraps at word boundaries.
class Label : public Element {
    Q_OBJECT
public:
    using Element::Element;

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    ColourValue backColour() const { return backColour_; }
    void setBackColour(ColourValue colour) { show(backColour_, colour); }
    ColourValue foreColour() const { return foreColour_; }
    void setForeColour(ColourValue colour) { show(foreColour_, colour); }
    bool opaque() const { return opaque_; }
    void setOpaque(bool opaque) { show(opaque_, opaque); }
    void setAlignment(Alignment alignment) { show(alignment_, alignment); }
    void setBorder(bool border) { show(border_, border); }
    void setFont(const FontSpec& font) { show(font_, toQFont(font)); }

    void paint(QPainter& painter) const override;
    bool receivesMouse() const override { return true; }

protected:
    QString ownText() const override { return caption_; }

private:
    QString caption_;
    ColourValue backColour_ = ButtonFaceColour;
    ColourValue foreColour_ = ButtonTextColour;
    bool opaque_ = true;
    bool border_ = false;
    Alignment alignment_ = Alignment::Left;
    QFont font_ = toQFont(DefaultFont);
};

// The two ends of a line, in twips within its container.
struct LineEnds {
    Twips x1;
    Twips y1;
    Twips x2;
    Twips y2;
    friend constexpr bool operator==(const LineEnds&, const LineEnds&) = default;
};

// A straight line between two points. In invert mode every pixel under it takes its inverse
// colour, whatever the line's colour. Its place is the rectangle its ends span.
class Line : public Element {
    Q_OBJECT
public:
    using Element::Element;

    const LineEnds& ends() const { return ends_; }
    Twips x1() const { return ends_.x1; }
    Twips y1() const { return ends_.y1; }
    Twips x2() const { return ends_.x2; }
    Twips y2() const { return ends_.y2; }
    void setEnds(const LineEnds& ends);
    void setX1(Twips x) { setEnds({x, y1(), x2(), y2()}); }
    void setX2(Twips x) { setEnds({x1(), y1(), x, y2()}); }

    ColourValue colour() const { return colour_; }
    void setColour(ColourValue colour) { show(colour_, colour); }
    int widthPixels() const { return width_; }
    void setWidthPixels(int width);
    bool invert() const { return invert_; }
    void setInvert(bool invert) { show(invert_, invert); }

    QRect pixelBounds() const override;
    void paint(QPainter& painter) const override;

private:
    LineEnds ends_{};
    ColourValue colour_ = WindowTextColour;
    int width_ = 1;
    bool invert_ = false;
};

// A circle filled with one colour, as large as fits its rectangle, with a one-pixel outline
// inside its bounds.
class Shape : public Element {
    Q_OBJECT
public:
    using Element::Element;

    ColourValue fillColour() const { return fill_; }
    void setFillColour(ColourValue colour) { show(fill_, colour); }
    ColourValue borderColour() const { return border_; }

    void paint(QPainter& painter) const override;

private:
    ColourValue fill_ = Black;
    ColourValue border_ = WindowTextColour;
};

// A bitmap shown at its own size from the top left corner, or, with no bitmap, an empty
// rectangle that may carry a border.
class Image : public Element {
    Q_OBJECT
public:
    using Element::Element;

    const QImage& picture() const { return picture_; }
    void setPicture(const QImage& picture);
    void setBorder(bool border) { show(border_, border); }

    void paint(QPainter& painter) const override;
    bool receivesMouse() const override { return true; }

private:
    QImage picture_;
    bool border_ = false;
};

// Draws a sunken two-pixel border just inside `rect`.
void paintSunkenBorder(QPainter& painter, const QRect& rect);

} // namespace plektaro::toolkit
