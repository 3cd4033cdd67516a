/*
 * Paints each kind of drawn element and works out the pixels a line covers. The container wraps
 * each paint() in save() and restore(), so these methods leave their clip, pen and composition
 * mode set. Label and Image clip themselves to their rectangle, while Line reports bounds wider
 * than its place to make room for its thickness.
 */
#include <plektaro/ui/toolkit/drawn.h>

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace plektaro::toolkit {

namespace {
// Must match the number of rings paintSunkenBorder() draws, since Label insets its text by it.
constexpr int BorderPixels = 2;

Qt::Alignment qtAlignment(Alignment a) {
    switch (a) {
    case Alignment::Left:
        return Qt::AlignLeft;
    case Alignment::Right:
        return Qt::AlignRight;
    case Alignment::Centre:
        return Qt::AlignHCenter;
    }
    return Qt::AlignLeft;
}
} // namespace

void paintSunkenBorder(QPainter& painter, const QRect& r) {
    const QPalette p = QApplication::palette();
    painter.save();
    // A one-pixel ring: top and left edges in `upperLeft`, bottom and right in `lowerRight`.
    const auto ring = [&](const QRect& edge, QPalette::ColorRole upperLeft,
                          QPalette::ColorRole lowerRight) {
        painter.setPen(p.color(upperLeft));
        painter.drawLine(edge.topLeft(), edge.topRight());
        painter.drawLine(edge.topLeft(), edge.bottomLeft());
        // Drawn second, so this colour takes the two corners the pairs share, bottom left and top
        // right.
        painter.setPen(p.color(lowerRight));
        painter.drawLine(edge.bottomLeft(), edge.bottomRight());
        painter.drawLine(edge.topRight(), edge.bottomRight());
    };
    ring(r, QPalette::Mid, QPalette::Light);
    ring(r.adjusted(1, 1, -1, -1), QPalette::Shadow, QPalette::Midlight);
    painter.restore();
}

void Label::paint(QPainter& painter) const {
    const QRect r = pixelBounds();
    // Intersecting keeps the container's clip to the region being repainted; replacing it would
    // let the label paint outside that.
    painter.setClipRect(r, Qt::IntersectClip);
    if (opaque_)
        painter.fillRect(r, toQColor(backColour_));
    QRect text = r;
    if (border_) {
        paintSunkenBorder(painter, r);
        text = r.adjusted(BorderPixels + 1, BorderPixels, -BorderPixels, -BorderPixels);
    }
    painter.setFont(font_);
    painter.setPen(toQColor(foreColour_));
    painter.drawText(text, int(qtAlignment(alignment_) | Qt::AlignTop | Qt::TextWordWrap),
                     caption_);
}

void Label::setCaption(const QString& caption) {
    // show() makes the same test, but the name change must also be reported only for a new
    // caption, and after it is stored.
    if (caption == caption_)
        return;
    show(caption_, caption);
    ownTextChanged();
}

void Line::setEnds(const LineEnds& ends) {
    if (ends == ends_)
        return;
    const QRect before = pixelBounds();
    ends_ = ends;
    // The ends may come in any order: (300, 150) and (0, 450) give left 0, top 150, width 300,
    // height 300.
    const Twips left = std::min(ends.x1, ends.x2);
    const Twips top = std::min(ends.y1, ends.y2);
    storePlace({left, top, std::max(ends.x1, ends.x2) - left, std::max(ends.y1, ends.y2) - top});
    changed(before);
}

void Line::setWidthPixels(int width) {
    const QRect before = pixelBounds();
    width_ = std::max(1, width);
    changed(before);
}

QRect Line::pixelBounds() const {
    const QPoint a = toPixels(Point{x1(), y1()});
    const QPoint b = toPixels(Point{x2(), y2()});
    // Half the thickness plus a spare pixel: 1 for width 1, 2 for width 3.
    const int pad = width_ / 2 + 1;
    return QRect(a, b).normalized().adjusted(-pad, -pad, pad, pad);
}

void Line::paint(QPainter& painter) const {
    // An odd width is centred on the middle of a pixel: width 1 at y 10 fills 10 to 11, while
    // width 2 fills 9 to 11 unshifted.
    const QPointF shift = width_ % 2 ? QPointF(0.5, 0.5) : QPointF(0, 0);
    const QPointF a = QPointF(toPixels(Point{x1(), y1()})) + shift;
    const QPointF b = QPointF(toPixels(Point{x2(), y2()})) + shift;
    QPen pen(toQColor(colour_), width_, Qt::SolidLine, Qt::FlatCap);
    if (invert_)
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(pen);
    painter.drawLine(a, b);
}

void Shape::paint(QPainter& painter) const {
    const QRect r = pixelBounds();
    const int d = std::min(r.width(), r.height());
    // Centres the circle: a 40 by 30 rectangle gives d = 30, moved 5 pixels right and 0 down.
    const QRect circle(r.left() + (r.width() - d) / 2, r.top() + (r.height() - d) / 2, d, d);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(toQColor(fill_));
    painter.setPen(QPen(toQColor(border_), 1));
    // The outline straddles its path, so half a pixel inwards keeps it within the circle's square.
    painter.drawEllipse(QRectF(circle).adjusted(0.5, 0.5, -0.5, -0.5));
}

void Image::setPicture(const QImage& picture) {
    picture_ = picture;
    changed();
}

void Image::paint(QPainter& painter) const {
    const QRect r = pixelBounds();
    // The picture is not scaled; whatever exceeds the rectangle is cut off here.
    painter.setClipRect(r, Qt::IntersectClip);
    if (!picture_.isNull())
        painter.drawImage(r.topLeft(), picture_);
    else if (border_)
        paintSunkenBorder(painter, r);
}

} // namespace plektaro::toolkit
