#pragma once

#include "container.h"
#include "text.h"

#include <QMainWindow>

#include <span>
#include <string_view>

class QAction;

namespace plektaro::ui {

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

inline constexpr std::string_view WindowCaption = "Plektaro v1.0";

class Form : public QMainWindow {
    Q_OBJECT
public:
    explicit Form(const FormSpec& window);

    Container& client() const { return *client_; }
    const TwipsRect& clientPlace() const { return window_.client; }

    // Menus from left to right and items from top to bottom, in the order of the rows.
    void addMenus(std::span<const MenuRow> rows);
    QAction* menuItem(std::string_view name) const;

    // The control of that name; it must exist.
    template <class T> T& control(std::string_view name) const {
        T* found = findChild<T*>(toQString(name));
        Q_ASSERT_X(found, "Form::control", name.data());
        return *found;
    }

    // Run once when the window is created, and on a close request before it is destroyed.
    virtual void loadHandling() {}
    virtual void unloadHandling() {}

signals:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void placeWindow();

    FormSpec window_;
    Container* client_;
};

} // namespace plektaro::ui
