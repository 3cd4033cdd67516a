/*
 * Presents the toolkit's containers and drawn elements to screen readers through Qt's
 * accessibility interfaces. installAccessibility() registers toolkitInterface(), which wraps a
 * Container in a ContainerInterface and an Element in an ElementInterface. The container merges
 * its child widgets and its elements into one list, and an element names its owner as parent, so a
 * reader can walk the tree both ways. Presses from either kind go through clickLater(), which
 * posts the click to the event loop. labelFor() names ordinary controls, and tellScreenReaders()
 * announces changes.
 */
#include <plektaro/ui/toolkit/accessibility.h>

#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/toolkit/windows.h>

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <tuple>
#include <vector>

namespace plektaro::toolkit {

namespace {

// A caption's access-key mark is no part of what it says: "&Back" reads "Back", "&&" reads "&".
QString withoutAccessKey(const QString& caption) {
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Steps past the mark so that the append below copies the character after it, even another
        // '&': "A && &B" reads "A & B". A mark at the very end has nothing to stand for and is
        // dropped.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        else if (caption[i] == QLatin1Char('&'))
            continue;
        text.append(caption[i]);
    }
    return text;
}

// A hidden QLabel made by labelFor().
bool isBuddy(const QObject* object) {
    // windowsThenElements() leaves these out, or the caption would be read twice: once from the
    // drawn label, once from its buddy.
    const auto* label = qobject_cast<const QLabel*>(object);
    return label && label->buddy() && label->isHidden();
}

// The click, after the screen reader's call has returned: a click may hide or destroy the
// window whose tree the reader is walking.
template <class Clickable> void clickLater(Clickable* target) {
    // The target is also the context object, so if it is destroyed before the event loop gets
    // here, Qt discards the call.
    QMetaObject::invokeMethod(
        target, [target] { emit target->clicked(); }, Qt::QueuedConnection);
}

QRect onScreen(const QWidget& widget, const QRect& local) {
    return QRect(widget.mapToGlobal(local.topLeft()), local.size());
}

// A leaf of the tree for something that is not a widget, hence QAccessibleObject as the base. A
// reader may hold the interface longer than the element lives, so methods that read the element
// check isValid() first.
class ElementInterface : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit ElementInterface(Element* element)
        : QAccessibleObject(element)
        , element_(element) {}

    bool isValid() const override { return !element_.isNull(); }
    // An element has no window of its own; this is its container's top-level one, null while that
    // has no native window yet.
    QWindow* window() const override {
        return isValid() ? element_->owner().window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return isValid() ? QAccessible::queryAccessibleInterface(&element_->owner()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name:
            return withoutAccessKey(element_->accessibleName()).trimmed();
        case QAccessible::Description:
            return element_->accessibleDescription();
        default:
            return {};
        }
    }

    QAccessible::Role role() const override {
        if (!isValid())
            return QAccessible::NoRole;
        const bool clickable = element_->actsOnClick();
        if (qobject_cast<const Label*>(element_))
            return clickable ? QAccessible::Button : QAccessible::StaticText;
        if (qobject_cast<const Image*>(element_))
            return clickable ? QAccessible::Button : QAccessible::Graphic;
        if (qobject_cast<const Line*>(element_))
            return QAccessible::Separator;
        return QAccessible::Graphic;
    }

    // Sets the two flags that tellScreenReaders() reports as changed, so a reader that asks again
    // after such an event finds the new values here.
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const bool showing = element_->isShowing();
        s.invisible = !showing;
        s.offscreen = !showing;
        return s;
    }

    // The part of the element on view, so that a click at its middle lands on it; all of it
    // while none is on view.
    QRect rect() const override {
        if (!isValid())
            return {};
        const Container& owner = element_->owner();
        const QRect bounds = element_->pixelBounds();
        // For example, an element covering x 150 to 269 in a container 200 pixels wide has its
        // middle at 209, outside the container. Cut to 150 to 199, its middle is 174, where a
        // click reaches it.
        const QRect shown = bounds.intersected(owner.rect());
        return onScreen(owner, shown.isEmpty() ? bounds : shown);
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast is needed: with two base classes, the action part lies at another address than
        // the object's start, and a void pointer cannot correct that later.
        if (type == QAccessible::ActionInterface && isValid() && element_->actsOnClick())
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override {
        return isValid() && element_->actsOnClick() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& action) override {
        // Asked again here because the element may have stopped acting on clicks since the reader
        // fetched the action names.
        if (action == pressAction() && isValid() && element_->actsOnClick())
            clickLater(element_.data());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Becomes null by itself when the element is destroyed; isValid() rests on this.
    QPointer<Element> element_;
};

// A container's interface: its child windows and its drawn elements, one list in reading order.
class ContainerInterface : public QAccessibleWidget {
public:
    explicit ContainerInterface(Container* container)
        : QAccessibleWidget(container, roleOf(container)) {}

    QString text(QAccessible::Text t) const override {
        // Qt's own answer comes first, so a name or description set on the widget wins over the
        // caption or notice.
        QString said = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && said.isEmpty())
            if (const auto* frame = qobject_cast<const Frame*>(widget()))
                said = withoutAccessKey(frame->caption());
        if (t == QAccessible::Description && said.isEmpty())
            if (const auto* box = qobject_cast<const PictureBox*>(widget()))
                said = box->notice();
        return said;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // To Qt a widget hidden behind a sibling still counts as visible, so the cover has to be
        // checked separately.
        if (isCoveredBySibling(container())) {
            s.invisible = true;
            s.offscreen = true;
        }
        return s;
    }

    // childCount(), child() and indexOfChild() each build the list afresh through children(), so
    // they agree on the order, but an index holds only until a child is added, removed or moved.
    int childCount() const override { return int(children().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<QObject*> all = children();
        if (index < 0 || index >= int(all.size()))
            return nullptr;
        return QAccessible::queryAccessibleInterface(all[std::size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        const std::vector<QObject*> all = children();
        // Compares the objects behind the interfaces, not the interface pointers.
        const auto it = std::find(all.begin(), all.end(), child->object());
        return it == all.end() ? -1 : int(it - all.begin());
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The frontmost first: child windows, then elements in stored order.
        for (QObject* o : windowsThenElements()) {
            QAccessibleInterface* c = QAccessible::queryAccessibleInterface(o);
            // Skipping invisible children lets the search go on to whatever else lies at that
            // point.
            if (c && !c->state().invisible && c->rect().contains(x, y))
                return c;
        }
        return nullptr;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (container().actsOnClick())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& action) override {
        // Other actions, and a press on a container that ignores clicks, go to Qt's own handling.
        if (action == pressAction() && container().actsOnClick())
            clickLater(&container());
        else
            QAccessibleWidget::doAction(action);
    }

private:
    // Static because the constructor calls it before the base class exists.
    static QAccessible::Role roleOf(const Container* container) {
        if (qobject_cast<const Frame*>(container))
            return QAccessible::Grouping;
        if (qobject_cast<const PictureBox*>(container))
            return QAccessible::Graphic;
        return QAccessible::Client;
    }

    // The constructor takes only a Container, so the unchecked cast fits.
    Container& container() const { return *static_cast<Container*>(widget()); }

    std::vector<QObject*> windowsThenElements() const {
        std::vector<QObject*> all;
        // The class name in front of these calls matters: plain childCount() or child() would land
        // in the overrides above, which call children() and so come back here without end.
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i)
            if (QAccessibleInterface* c = QAccessibleWidget::child(i))
                if (!isBuddy(c->object()))
                    all.push_back(c->object());
        for (Element* e : container().elements())
            all.push_back(e);
        return all;
    }

    // Reading order: top to bottom, then left to right, by the corner of each child's place.
    std::vector<QObject*> children() const {
        std::vector<QObject*> all = windowsThenElements();
        const auto corner = [](QObject* o) {
            // Both rectangles are relative to the container, so they compare directly. Corners
            // (top 10, left 200), (10, 5) and (40, 0) come out as (10, 5), (10, 200), (40, 0).
            const QRect r = qobject_cast<Element*>(o) ? static_cast<Element*>(o)->pixelBounds()
                                                      : static_cast<QWidget*>(o)->geometry();
            return std::tuple(r.top(), r.left());
        };
        // Stable, so children with the same corner keep their order: windows before elements.
        std::stable_sort(all.begin(), all.end(),
                         [&](QObject* a, QObject* b) { return corner(a) < corner(b); });
        return all;
    }
};

// Qt tries an object's own class name first, then its base classes' names in turn. A Label is
// therefore refused under its own name and accepted as an Element; null tells Qt to keep looking.
// Qt owns the interface returned.
QAccessibleInterface* toolkitInterface(const QString& className, QObject* object) {
    if (className == QLatin1String(Container::staticMetaObject.className()))
        if (auto* container = qobject_cast<Container*>(object))
            return new ContainerInterface(container);
    if (className == QLatin1String(Element::staticMetaObject.className()))
        if (auto* element = qobject_cast<Element*>(object))
            return new ElementInterface(element);
    return nullptr;
}

} // namespace

// The text is taken once, so a later change of the caption is not followed. The control needs its
// parent by now, since that parent owns the hidden label.
void labelFor(QWidget& control, const Label& caption) {
    const QString text = withoutAccessKey(caption.caption()).trimmed();
    control.setAccessibleName(text);
    auto* buddy = new QLabel(text, control.parentWidget());
    // Keeps QLabel from reading a caption with angle brackets as rich text.
    buddy->setTextFormat(Qt::PlainText);
    buddy->setObjectName(caption.objectName() + QStringLiteral("Buddy"));
    buddy->setBuddy(&control);
    // Hidden explicitly, so that showing the parent does not bring it up; isBuddy() also tests for
    // this.
    buddy->hide();
}

// Call it before a reader first asks about a window: Qt caches the interface it makes for an
// object, so a container queried earlier would keep the plain widget one.
void installAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(toolkitInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

void tellScreenReaders(QObject& object, QAccessible::Event event) {
    if (!QAccessible::isActive())
        return;
    if (event == QAccessible::StateChanged) {
        // What the toolkit's elements change is only whether they are on view.
        QAccessible::State changed;
        // True here means "this flag changed", not "now invisible"; the reader gets the value from
        // state(). The object must therefore have changed before the event is sent.
        changed.invisible = true;
        changed.offscreen = true;
        QAccessibleStateChangeEvent e(&object, changed);
        QAccessible::updateAccessibility(&e);
        return;
    }
    // A plain event carries no extra data, so kinds for which Qt has a class of their own, such as
    // ValueChanged, do not belong here.
    QAccessibleEvent e(&object, event);
    QAccessible::updateAccessibility(&e);
}

} // namespace plektaro::toolkit
