/*
 * Builds a fixed-size window around one client container and keeps the client area at its
 * specified place on the screen. The container must exist before placeWindow() runs, and
 * addMenus() runs that again because a menu bar adds height. A close request only emits
 * closeRequested(); the window stays until its listener acts.
 */
#include <plektaro/ui/toolkit/form.h>

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QMenuBar>

#include <algorithm>
#include <utility>

namespace plektaro::toolkit {

namespace {
Qt::WindowFlags flagsFor(const FormSpec& window) {
    if (window.borderless)
        return Qt::Tool | Qt::FramelessWindowHint; // a tool window gets no task-bar button
    // CustomizeWindowHint drops the default decorations, so just the ones named here appear,
    // without minimise or maximise.
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
}
} // namespace

Form::Form(const FormSpec& window, std::span<const MenuRow> menus)
    : QMainWindow(nullptr, flagsFor(window))
    , window_(window) {
    setObjectName(text::toQString(window.name));
    setWindowTitle(text::toQString(WindowCaption));
    setWindowIcon(QIcon(QStringLiteral(":/art/icon.png")));
    client_ = new Container(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setBackColour(Black);
    setCentralWidget(client_);
    placeWindow();
    if (!menus.empty())
        menuItems_ = addMenus(menus);
}

std::vector<QAction*> Form::addMenus(std::span<const MenuRow> rows) {
    std::vector<QAction*> items;
    QMenu* menu = nullptr;
    for (const MenuRow& row : rows) {
        // Compares with the previous row only, so the rows of one menu must be adjacent; a name
        // that returns later starts a second menu.
        if (!menu || menu->objectName() != text::toQString(row.menu)) {
            menu = menuBar()->addMenu(text::toQString(row.menuCaption));
            menu->setObjectName(text::toQString(row.menu));
            menu->menuAction()->setObjectName(text::toQString(row.menu));
        }
        QAction* item = menu->addAction(text::toQString(row.itemCaption));
        item->setObjectName(text::toQString(row.item));
        item->setCheckable(row.checkable);
        item->setShortcuts({});
        items.push_back(item);
    }
    placeWindow();
    return items;
}

namespace {
// The child windows of `parent`, in reading order, a frame's or picture box's followed by its own.
void inReadingOrder(const QWidget& parent, QList<QWidget*>& out) {
    QList<QWidget*> children = parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    children.removeIf([](const QWidget* w) { return w->isWindow(); });
    // Any difference in y outweighs x: a control at y 20 comes before one at y 21 wherever they
    // stand. Equal places keep their child order.
    std::stable_sort(children.begin(), children.end(), [](const QWidget* a, const QWidget* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    for (QWidget* child : children) {
        out.append(child);
        // A frame's or picture box's controls; a combo box's own parts stay its business.
        if (const auto* container = qobject_cast<const Container*>(child))
            inReadingOrder(*container, out);
    }
}
} // namespace

void Form::orderTabsByPlace() {
    QList<QWidget*> all;
    inReadingOrder(client(), all);
    // Filtered after the walk, so a frame that takes no focus still contributes its controls.
    all.removeIf([](const QWidget* w) { return !(w->focusPolicy() & Qt::TabFocus); });
    for (qsizetype i = 1; i < all.size(); ++i)
        QWidget::setTabOrder(all[i - 1], all[i]);
}

void Form::failNoControl(std::string_view name) const {
    // A string_view need not end in a null character, so its length is passed along.
    qFatal("%s has no control %.*s of that kind", qPrintable(objectName()), int(name.size()),
           name.data());
}

QAction* Form::menuItem(std::string_view name) const {
    for (QAction* a : findChildren<QAction*>(text::toQString(name)))
        if (!a->menu())
            return a;
    return nullptr;
}

void Form::closeEvent(QCloseEvent* event) {
    // The shell decides: it runs the unload handling and then destroys the window.
    event->ignore();
    emit closeRequested();
}

void Form::placeWindow() {
    const QRect client = toPixels(window_.client);
    // menuBar() creates a bar when there is none, so menuWidget() is asked first.
    const int menuHeight = menuWidget() ? menuBar()->sizeHint().height() : 0;
    // Grows upwards by the menu: client top 100 and height 480 with a 20-pixel bar give top 80 and
    // height 500.
    const QRect window(client.left(), client.top() - menuHeight, client.width(),
                       client.height() + menuHeight);
    // Comes before setGeometry(), which the fixed size of an earlier call would otherwise limit.
    setFixedSize(window.size());
    setGeometry(window);
    client_->setPlace({0, 0, window_.client.width, window_.client.height});
}

} // namespace plektaro::toolkit
