#pragma once

#include <plektaro/core/fretboard.h>

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string_view>

class QAction;
class QSettings;

namespace plektaro::toolkit {
class Form;
}

namespace plektaro::preferences {

// The choices that hold for every screen at once; today one, which way the fretboards face.
// Made once by the program and shared by its screens: a change made on one screen reaches all
// of them through handednessChanged().
class Preferences : public QObject {
    Q_OBJECT
public:
    // Held in memory only, right-handed at start: for a screen made without the program.
    Preferences();
    // Read from the settings file `file` now, and written back there when a choice changes, and
    // only then. A file that is missing or cannot be read gives the defaults; a write that fails
    // says so on standard error, and the choice holds for this run.
    explicit Preferences(const QString& file);
    ~Preferences() override;

    Handedness handedness() const { return handedness_; }
    // Does nothing when `hand` is already the choice.
    void setHandedness(Handedness hand);

signals:
    void handednessChanged(Handedness hand);

private:
    std::unique_ptr<QSettings> settings_;
    Handedness handedness_ = Handedness::Right;
};

// The program's settings file: plektaro/plektaro.conf in the user's configuration folder
// ($XDG_CONFIG_HOME, or ~/.config where that is unset or empty).
QString settingsFile();

// The object name of the "&Left-handed" item.
inline constexpr std::string_view LeftHandedItem = "leftHanded";

// Adds the checkable item "&Left-handed" at the end of `form`'s menu named `menu`, after a
// separator, without a shortcut key. The item shows the choice of `preferences` and sets it:
// checked is left-handed. Each time the choice changes, `face` runs, for as long as `form` lives.
// Returns the item.
QAction* addLeftHandedItem(toolkit::Form& form, std::string_view menu, Preferences& preferences,
                           std::function<void(Handedness)> face);

} // namespace plektaro::preferences
