#pragma once

#include "core/screens.h"
#include "ui/toolkit/form.h"

#include <QObject>

#include <array>
#include <functional>
#include <memory>

namespace plektaro::app {

// Binds the navigation model to the four windows: creates a screen's window on its first Show,
// wires its navigation labels and menu items and its close box, and carries out what the
// navigator asks.
class Shell : public QObject, public ScreenHost {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<ui::Form>(ScreenId)>;
    using Ending = std::function<void()>;

    // `ending` runs once every window has gone at the end of the program; the program passes
    // what leaves its event loop with status 0.
    Shell(Factory factory, Ending ending);
    ~Shell() override;

    void start() { navigator_.start(); }
    Navigator& navigator() { return navigator_; }
    ui::Form* screen(ScreenId id) const { return forms_[indexOf(id)].get(); }

    void create(ScreenId id) override;
    void loadHandling(ScreenId id) override;
    void show(ScreenId id) override;
    void hide(ScreenId id) override;
    void unloadHandling(ScreenId id) override;
    void destroy(ScreenId id) override;
    void end() override;

private:
    void bindNavigation(ScreenId id, ui::Form& form);

    Factory factory_;
    Ending ending_;
    Navigator navigator_{*this};
    std::array<std::unique_ptr<ui::Form>, ScreenCount> forms_;
};

// The program's four screens.
std::unique_ptr<ui::Form> makeScreen(ScreenId id);

} // namespace plektaro::app
