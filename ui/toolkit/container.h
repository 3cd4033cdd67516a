#pragma once

#include <plektaro/ui/toolkit/appearance.h>
#include <plektaro/ui/toolkit/geometry.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace plektaro::toolkit {

class Container;

// Why drawn elements are not widgets. Labels, lines, shapes and images are painted by their
// container in one pass: they lie behind every child window of that container whatever their
// stored order, a line may invert what lies under it, a transparent label lets its container's
// background through and still takes clicks, and none of them ever takes the focus. A widget
// each would paint over its siblings, could not invert its parent's pixels and would need
// masks and focus policies to act the same.

// A drawn element: a label, line, shape or image. It is no window of its own; its container
// paints it and hands it the mouse events that land on it.
class Element : public QObject, public TwipsPlacement<Element> {
    Q_OBJECT
public:
    Element(Container& owner, const QString& name);
    ~Element() override;

    // Stores the place and repaints what the element covered before and covers now.
    void setPlace(const TwipsRect& rect);

    bool isVisible() const { return visible_; }
    void setVisible(bool visible);

    Container& owner() const { return owner_; }

    // The pixels the element may paint on, in its container's coordinates.
    virtual QRect pixelBounds() const { return toPixels(place()); }
    virtual void paint(QPainter& painter) const = 0;
    // Whether the element takes clicks and pointer moves (lines and shapes let them through).
    virtual bool receivesMouse() const { return false; }

    // What the pointer resting on the element shows; empty shows the container's own tip.
    const QString& toolTip() const { return toolTip_; }
    void setToolTip(const QString& tip) { toolTip_ = tip; }

    // What a screen reader calls the element: the name set here, or else its own text (a
    // label's caption); empty for an element that shows no text and was given no name.
    QString accessibleName() const;
    void setAccessibleName(const QString& name);
    // What a screen reader says after the name: the text set here, or else the tool tip.
    QString accessibleDescription() const;
    void setAccessibleDescription(const QString& description);
    // Whether a click on the element does something: someone listens to clicked().
    bool actsOnClick() const;
    // Whether any of the element lies on view: shown, in a shown container, inside its bounds.
    bool isShowing() const;

signals:
    void clicked();
    void pointerMoved();

protected:
    // The element's own text for a screen reader, when it was given no name.
    virtual QString ownText() const { return {}; }
    // Tells a screen reader that the element's name changed, if it has no name of its own.
    void ownTextChanged();

    // Repaints what the element covered before and covers now.
    void changed(const QRect& before);
    void changed() { changed(pixelBounds()); }
    // A property that changes only what the element looks like within its place: stores the
    // value and repaints, unless the element shows that value already.
    template <class T> void show(T& property, const T& value) {
        if (property == value)
            return;
        property = value;
        changed();
    }

private:
    Container& owner_;
    bool visible_ = true;
    QString toolTip_;
    QString accessibleName_;
    QString accessibleDescription_;
};

// Whether a child window lies wholly under another one stacked in front of it (as the tuner's
// panels lie under the one in front), or inside one that does.
bool isCoveredBySibling(const QWidget& widget);

// A window's client area, a frame or a picture box: holds drawn elements in their stored order
// (the first stored lies in front) and child windows, which lie in front of every drawn element.
class Container : public Placed<QWidget> {
    Q_OBJECT
public:
    explicit Container(QWidget* parent = nullptr);
    ~Container() override;

    ColourValue backColour() const { return backColour_; }
    void setBackColour(ColourValue colour);

    const QList<Element*>& elements() const { return elements_; }
    // The frontmost element under `pixel` that takes the mouse, or none.
    Element* elementAt(const QPoint& pixel) const;

    // Puts this container's child windows in their stored order, the first stored in front.
    void stackChildWindows(const QList<QWidget*>& storedOrder);

    // Whether a click on the container does something: someone listens to clicked().
    bool actsOnClick() const;

signals:
    // A click with the left button anywhere on the container, elements included: pressed and
    // released on it; or, as on a button, the space bar while the container has the focus (it
    // takes the focus only when given a focus policy). A click on a child window belongs to
    // that window.
    void clicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Drawn between the background and the elements (a frame's border, a picture box's picture).
    virtual void paintContent(QPainter&) {}

private:
    friend class Element;
    void add(Element* element) { elements_.append(element); }
    void remove(Element* element) { elements_.removeOne(element); }

    QList<Element*> elements_;
    ColourValue backColour_ = ButtonFaceColour;
    QPointer<Element> pressed_; // the element a click started on
    bool pressedHere_ = false;  // a click started on the container
    bool focusMark_ = false;    // the keyboard brought the focus here: show where it is
};

} // namespace plektaro::toolkit
