/*
 * Connects drawn elements to the widget that paints them and feeds them the mouse. An element
 * joins its container's list when constructed, and changes to its place or visibility end in an
 * update() of the container, whose paintEvent() then paints the list from back to front. Mouse
 * events run the other way: elementAt() searches the list from the front, and the container emits
 * the signals of the element it finds. A click spans two events, so pressed_ and pressedHere_
 * carry the press over to the release.
 */
#include <plektaro/ui/toolkit/container.h>

#include <plektaro/ui/toolkit/accessibility.h>

#include <QAccessible>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

namespace plektaro::toolkit {

namespace {
constexpr int FocusMarkInset = 2; // pixels between a container's edge and its focus mark
} // namespace

Element::Element(Container& owner, const QString& name)
    : QObject(&owner)
    , owner_(owner) {
    setObjectName(name);
    owner_.add(this);
}

Element::~Element() {
    // Finds nothing when ~Container() is deleting the element, because takeLast() has already
    // dropped it from the list.
    owner_.remove(this);
}

void Element::setPlace(const TwipsRect& rect) {
    if (rect == place())
        return;
    // Both values derive from the stored place, so they must be read before storePlace()
    // overwrites it.
    const QRect before = pixelBounds();
    const bool wasShowing = isShowing();
    storePlace(rect);
    changed(before);
    tellScreenReaders(*this, QAccessible::LocationChanged);
    // A marker moved out of its frame leaves the view as surely as a hidden one.
    if (wasShowing != isShowing())
        tellScreenReaders(*this, QAccessible::StateChanged);
}

void Element::setVisible(bool visible) {
    if (visible == visible_)
        return;
    visible_ = visible;
    changed();
    tellScreenReaders(*this, visible ? QAccessible::ObjectShow : QAccessible::ObjectHide);
    tellScreenReaders(*this, QAccessible::StateChanged);
}

QString Element::accessibleName() const {
    return accessibleName_.isEmpty() ? ownText() : accessibleName_;
}

void Element::setAccessibleName(const QString& name) {
    if (name == accessibleName_)
        return;
    accessibleName_ = name;
    tellScreenReaders(*this, QAccessible::NameChanged);
}

QString Element::accessibleDescription() const {
    return accessibleDescription_.isEmpty() ? toolTip_ : accessibleDescription_;
}

void Element::setAccessibleDescription(const QString& description) {
    if (description == accessibleDescription_)
        return;
    accessibleDescription_ = description;
    tellScreenReaders(*this, QAccessible::DescriptionChanged);
}

bool Element::actsOnClick() const {
    return isSignalConnected(QMetaMethod::fromSignal(&Element::clicked));
}

bool Element::isShowing() const {
    return visible_ && owner_.isVisible() && owner_.rect().intersects(pixelBounds()) &&
           !isCoveredBySibling(owner_);
}

// Climbs from the widget to its window, since a covered ancestor covers the widget too. One
// sibling must contain the whole rectangle: two that cover half each do not count.
bool isCoveredBySibling(const QWidget& widget) {
    for (const QWidget* w = &widget; w && !w->isWindow(); w = w->parentWidget()) {
        const QObjectList& siblings = w->parentWidget()->children();
        // Children are stacked in list order, the last in front.
        for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
            // The list also holds children that are not widgets, drawn elements among them; the
            // cast gives null for those.
            const auto* above = qobject_cast<const QWidget*>(siblings[i]);
            if (above && !above->isWindow() && !above->isHidden() &&
                above->geometry().contains(w->geometry()))
                return true;
        }
    }
    return false;
}

void Element::ownTextChanged() {
    if (accessibleName_.isEmpty())
        tellScreenReaders(*this, QAccessible::NameChanged);
}

void Element::changed(const QRect& before) {
    // One rectangle around both areas: after a long move the ground between them is repainted as
    // well.
    owner_.update(before.united(pixelBounds()));
}

Container::Container(QWidget* parent)
    : Placed<QWidget>(parent) {
    // Without tracking, Qt sends moves only while a button is held, and pointerMoved() would miss
    // a hovering pointer.
    setMouseTracking(true);
    installAccessibility();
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
    // The first hit is the frontmost. Elements that let the mouse through are skipped, so a label
    // behind a shape still gets the click.
    for (Element* e : elements_)
        if (e->isVisible() && e->receivesMouse() && toPixels(e->place()).contains(pixel))
            return e;
    return nullptr;
}

void Container::stackChildWindows(const QList<QWidget*>& storedOrder) {
    // Each raise() puts its window on top, so the list is walked backwards: for a, b, c the calls
    // go c, b, a and leave a in front.
    for (auto it = storedOrder.crbegin(); it != storedOrder.crend(); ++it)
        (*it)->raise();
}

bool Container::actsOnClick() const {
    return isSignalConnected(QMetaMethod::fromSignal(&Container::clicked));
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
        // Elements change the clip, pen and composition mode freely; restoring keeps that from
        // reaching the next element and the focus mark.
        painter.save();
        e->paint(painter);
        painter.restore();
    }
    if (focusMark_) {
        // Dotted and inverted, so it shows on black, on white and on any picture.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws one pixel past the rectangle's width and height, hence the extra
        // -1. In a container 100 pixels wide the mark runs from pixel 2 to 97, leaving two free on
        // either side.
        painter.drawRect(rect().adjusted(FocusMarkInset, FocusMarkInset, -FocusMarkInset - 1,
                                         -FocusMarkInset - 1));
    }
}

void Container::focusInEvent(QFocusEvent* event) {
    // Only the keyboard's way here shows the mark: a click that gives the focus changes nothing
    // a mouse user sees.
    const Qt::FocusReason why = event->reason();
    focusMark_ = why == Qt::TabFocusReason || why == Qt::BacktabFocusReason ||
                 why == Qt::ShortcutFocusReason;
    if (focusMark_)
        update();
    QWidget::focusInEvent(event);
}

void Container::focusOutEvent(QFocusEvent* event) {
    if (focusMark_) {
        focusMark_ = false;
        update();
    }
    QWidget::focusOutEvent(event);
}

bool Container::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const Element* target = elementAt(help->pos());
        // With no element tip the event goes on to QWidget, which shows the container's own.
        if (target && !target->toolTip().isEmpty()) {
            QToolTip::showText(help->globalPos(), target->toolTip(), this,
                               toPixels(target->place()));
            return true;
        }
    }
    return QWidget::event(event);
}

void Container::mousePressEvent(QMouseEvent* event) {
    const bool left = event->button() == Qt::LeftButton;
    // A press of another button cancels a click under way: left down, right down, left up emits
    // nothing.
    pressed_ = left ? elementAt(event->position().toPoint()) : nullptr;
    pressedHere_ = left;
    QWidget::mousePressEvent(event);
}

void Container::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    Element* target = elementAt(at);
    const bool left = event->button() == Qt::LeftButton;
    const bool elementClick = left && target && target == pressed_;
    // Needs no common element: pressing on one label and releasing on another clicks the container
    // but neither label.
    const bool containerClick = left && pressedHere_ && rect().contains(at);
    // The press state is settled before any signal goes out, because a handler may delete this
    // container and its members with it.
    pressed_ = nullptr;
    pressedHere_ = pressedHere_ && !left;
    // Either handler may take the container away (a click can close its window).
    const QPointer<Container> alive(this);
    if (elementClick)
        emit target->clicked();
    if (containerClick && alive)
        emit clicked();
}

void Container::keyPressEvent(QKeyEvent* event) {
    // A key that a focused child ignores arrives here too; the focus test keeps it from counting
    // as a click on the container.
    if (hasFocus() && event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        // Holding the bar down is one press, not a drum roll.
        if (!event->isAutoRepeat())
            emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Container::mouseMoveEvent(QMouseEvent* event) {
    if (Element* target = elementAt(event->position().toPoint()))
        emit target->pointerMoved();
}

} // namespace plektaro::toolkit
