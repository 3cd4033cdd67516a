#pragma once

#include <plektaro/ui/text/text.h>
#include <plektaro/ui/toolkit/container.h>

#include <QMainWindow>

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

class QAction;

namespace plektaro::toolkit {

class Controls;
struct ControlRow;

// A screen's window: its client area has a fixed size and its top left corner a fixed place on
// the screen (the menu bar lies outside it). Caption "Plektaro v1.0", black background, the
// program's icon, no minimise or maximise button, not resizable.
struct FormSpec {
    std::string_view name;
    TwipsRect client; // left and top on the screen; width and height of the client area
    bool borderless;  // no border, no title bar, no task-bar button
};

struct MenuRow {
    std::string_view menu;
    std::string_view menuCaption;
    std::string_view item;
    std::string_view itemCaption;
    bool checkable = false;
};

// The index of the menu row whose item is `item`, for menuItems() or the list addMenus returns.
// Kept in constexpr variables, so an item that is not in the rows stops the build.
template <std::size_t N>
constexpr std::size_t menuItemRow(const std::array<MenuRow, N>& rows, std::string_view item) {
    for (std::size_t i = 0; i < N; ++i)
        if (rows[i].item == item)
            return i;
    throw "no menu item of that name";
}

inline constexpr std::string_view WindowCaption = "Plektaro v1.0";

class Form : public QMainWindow {
    Q_OBJECT
public:
    // A window with the menus of `menus` (see addMenus).
    explicit Form(const FormSpec& window, std::span<const MenuRow> menus = {});

    Container& client() const { return *client_; }
    const TwipsRect& clientPlace() const { return window_.client; }

    // Menus from left to right and items from top to bottom, in the order of the rows. Returns
    // the items in the order of the rows.
    std::vector<QAction*> addMenus(std::span<const MenuRow> rows);
    QAction* menuItem(std::string_view name) const;
    // The items of the menus the window was made with, in the order of their rows.
    const std::vector<QAction*>& menuItems() const { return menuItems_; }

    // Every control buildLayout made in the window, in row order: for code that walks all of
    // them (tests, accessibility checks). Screens keep their typed handles.
    const std::vector<QObject*>& layoutControls() const { return layoutControls_; }

    // The control of that name and type, for code that knows controls by name only (tests,
    // tools). Screens keep the handles their layout gave them. A name that is not there stops
    // the program, in every build.
    template <class T> T& control(std::string_view name) const {
        T* found = findChild<T*>(text::toQString(name));
        if (!found)
            failNoControl(name);
        return *found;
    }

    // Makes Tab visit the controls that take the keyboard in the order a reader's eye meets
    // them: top to bottom, then left to right, the contents of a frame right after the frame.
    // Controls made later go to the end of the order.
    void orderTabsByPlace();

    // Run once when the window is created, and on a close request before it is destroyed.
    virtual void loadHandling() {}
    virtual void unloadHandling() {}

signals:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    [[noreturn]] void failNoControl(std::string_view name) const;
    void placeWindow();

    FormSpec window_;
    Container* client_;
    std::vector<QAction*> menuItems_;
    std::vector<QObject*> layoutControls_;
    friend Controls buildLayout(Form& form, std::span<const ControlRow> rows);
};

} // namespace plektaro::toolkit
