#include "container.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace plektaro::ui {

Element::Element(Container& owner, const QString& name)
    : QObject(&owner)
    , owner_(owner) {
    setObjectName(name);
    owner_.add(this);
}

Element::~Element() {
    owner_.remove(this);
}

void Element::setPlace(const TwipsRect& rect) {
    if (rect == place_)
        return;
    const QRect before = pixelBounds();
    place_ = rect;
    changed(before);
}

void Element::setVisible(bool visible) {
    if (visible == visible_)
        return;
    visible_ = visible;
    changed();
}

void Element::changed(const QRect& before) {
    owner_.update(before.united(pixelBounds()));
}

Container::Container(QWidget* parent)
    : Placed<QWidget>(parent) {
    setMouseTracking(true);
}

Container::~Container() {
    // Elements unregister themselves, so they must go while the list still exists.
    while (!elements_.isEmpty())
        delete elements_.takeLast();
}

void Container::setBackColour(ColourValue colour) {
    backColour_ = colour;
    update();
}

Element* Container::elementAt(const QPoint& pixel) const {
    for (Element* e : elements_)
        if (e->isVisible() && e->receivesMouse() && toPixels(e->place()).contains(pixel))
            return e;
    return nullptr;
}

void Container::stackChildWindows(const QList<QWidget*>& storedOrder) {
    for (auto it = storedOrder.crbegin(); it != storedOrder.crend(); ++it)
        (*it)->raise();
}

void Container::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.fillRect(rect(), toQColor(backColour_, palette()));
    paintContent(painter);
    // The first stored element lies in front, so it is painted last.
    for (auto it = elements_.crbegin(); it != elements_.crend(); ++it) {
        const Element* e = *it;
        if (!e->isVisible() || !event->region().intersects(e->pixelBounds()))
            continue;
        painter.save();
        e->paint(painter);
        painter.restore();
    }
}

void Container::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton ? elementAt(event->position().toPoint()) : nullptr;
    QWidget::mousePressEvent(event);
}

void Container::mouseReleaseEvent(QMouseEvent* event) {
    Element* target = elementAt(event->position().toPoint());
    const bool click = event->button() == Qt::LeftButton && target && target == pressed_;
    pressed_ = nullptr;
    if (click)
        emit target->clicked();
}

void Container::mouseMoveEvent(QMouseEvent* event) {
    if (Element* target = elementAt(event->position().toPoint()))
        emit target->pointerMoved();
}

} // namespace plektaro::ui
