#pragma once

#include <plektaro/audio/sound_output.h>
#include <plektaro/core/screens.h>
#include <plektaro/ui/preferences/preferences.h>
#include <plektaro/ui/toolkit/form.h>

#include <QObject>

#include <array>
#include <functional>
#include <memory>

namespace plektaro::app {

// When the shell sizes a screen's two sponsor panels (sizeSponsorPanels()): as the first step of
// the screen's load handling, and of its unload handling, before the screen's own steps.
struct PanelSizingRow {
    ScreenId screen;
    bool onLoad;
    bool onUnload;
};
// clang-format off
inline constexpr std::array<PanelSizingRow, ScreenCount> PanelSizing{{
    // screen               on load  on unload
    {ScreenId::MainMenu,    true,    false},
    {ScreenId::ChordChart,  true,    false},
    {ScreenId::Tuner,       true,    false},
    {ScreenId::ScaleViewer, true,    true },
}};
// clang-format on

constexpr bool panelSizingFollowsAllScreens() {
    for (std::size_t i = 0; i < ScreenCount; ++i)
        if (PanelSizing[i].screen != AllScreens[i])
            return false;
    return true;
}
static_assert(panelSizingFollowsAllScreens(), "PanelSizing is looked up by indexOf()");

// A screen's load handling, and its unload handling, as the shell runs them: the sizing of its
// panels where PanelSizing says so, then the screen's own. (A benchmark that builds a screen
// without a shell, with sponsor::createSponsorPanels(), loads it the same way.)
void runLoadHandling(toolkit::Form& screen, ScreenId id);
void runUnloadHandling(toolkit::Form& screen, ScreenId id);

// Binds the navigation model to the four windows: creates a screen's window on its first Show
// with its sponsor panels, wires its navigation labels and menu items and its close box, and
// carries out what the navigator asks.
class Shell : public QObject, public ScreenHost {
    Q_OBJECT
public:
    // Makes a screen's window; the screens that sound play through the output handed to them,
    // and those that draw a fretboard face the way the preferences handed to them say.
    using Factory = std::function<std::unique_ptr<toolkit::Form>(
        ScreenId, std::shared_ptr<audio::SoundOutput>, std::shared_ptr<preferences::Preferences>)>;
    using Ending = std::function<void()>;

    // `ending` runs once every window has gone at the end of the program; the program passes
    // what leaves its event loop with status 0. The shell makes the program's sound output,
    // which connects to the sound server when a screen first needs it, and its preferences,
    // read from the settings file (preferences::settingsFile()) now.
    Shell(Factory factory, Ending ending);
    ~Shell() override;

    void start() { navigator_.start(); }
    Navigator& navigator() { return navigator_; }
    toolkit::Form* screen(ScreenId id) const { return forms_[indexOf(id)].get(); }

    void create(ScreenId id) override;
    void loadHandling(ScreenId id) override;
    void show(ScreenId id) override;
    void hide(ScreenId id) override;
    void unloadHandling(ScreenId id) override;
    void destroy(ScreenId id) override;
    void end() override;

private:
    void bindNavigation(ScreenId id, toolkit::Form& form);

    Factory factory_;
    Ending ending_;
    std::shared_ptr<audio::SoundOutput> sound_ = std::make_shared<audio::SoundOutput>();
    std::shared_ptr<preferences::Preferences> preferences_ =
        std::make_shared<preferences::Preferences>(preferences::settingsFile());
    Navigator navigator_{*this};
    std::array<std::unique_ptr<toolkit::Form>, ScreenCount> forms_;
};

// The program's four screens, those that sound playing through `sound`, those with a fretboard
// facing the way `preferences` say.
std::unique_ptr<toolkit::Form> makeScreen(ScreenId id, std::shared_ptr<audio::SoundOutput> sound,
                                          std::shared_ptr<preferences::Preferences> preferences);

} // namespace plektaro::app
