#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace plektaro {

// The program's four screens. Each window keeps its own name as its objectName (ScreenNames).
enum class ScreenId { MainMenu, ChordChart, Tuner, ScaleViewer };
inline constexpr std::size_t ScreenCount = 4;
inline constexpr std::array<ScreenId, ScreenCount> AllScreens{
    ScreenId::MainMenu, ScreenId::ChordChart, ScreenId::Tuner, ScreenId::ScaleViewer};

constexpr std::size_t indexOf(ScreenId id) {
    return static_cast<std::size_t>(id);
}
// The windows' names, in ScreenId order: what their objectNames are and what the tables call
// them.
inline constexpr std::array<std::string_view, ScreenCount> ScreenNames{"Startup", "Form1", "Form2",
                                                                       "sclaes"};
constexpr std::string_view nameOf(ScreenId id) {
    return ScreenNames[indexOf(id)];
}

// Which screens exist (loaded) and which are on screen (visible). Only a loaded screen can be
// visible.
class ScreenSet {
public:
    bool loaded(ScreenId id) const { return states_[indexOf(id)].loaded; }
    bool visible(ScreenId id) const { return states_[indexOf(id)].visible; }
    int visibleCount() const;

    void markLoaded(ScreenId id) { states_[indexOf(id)].loaded = true; }
    void markVisible(ScreenId id, bool on);
    void markUnloaded(ScreenId id) { states_[indexOf(id)] = {}; }

private:
    struct State {
        bool loaded = false;
        bool visible = false;
    };
    std::array<State, ScreenCount> states_{};
};

// One step of a navigation action.
enum class StepKind { Show, Hide, End };
struct NavigationStep {
    StepKind kind;
    ScreenId screen; // unused for End
};
inline constexpr NavigationStep Show(ScreenId id) {
    return {StepKind::Show, id};
}
inline constexpr NavigationStep Hide(ScreenId id) {
    return {StepKind::Hide, id};
}
inline constexpr NavigationStep End{StepKind::End, ScreenId::MainMenu};

// A main-screen label or menu item that moves between screens or ends the program.
struct NavigationRow {
    ScreenId screen;
    std::string_view control; // the label's or menu item's name
    std::string_view caption; // "&" marks the access key
    std::array<NavigationStep, 2> steps;
    std::size_t stepCount;
};

namespace detail {
constexpr NavigationRow row(ScreenId s, std::string_view control, std::string_view caption,
                            NavigationStep a) {
    const std::array<NavigationStep, 2> steps{a, a};
    return {s, control, caption, steps, 1};
}
constexpr NavigationRow row(ScreenId s, std::string_view control, std::string_view caption,
                            NavigationStep a, NavigationStep b) {
    const std::array<NavigationStep, 2> steps{a, b};
    return {s, control, caption, steps, 2};
}
} // namespace detail

// clang-format off
inline constexpr std::array<NavigationRow, 16> NavigationTable{{
    detail::row(ScreenId::MainMenu,     "Label2",      "Guitar Chords",  Hide(ScreenId::MainMenu),     Show(ScreenId::ChordChart)),
    detail::row(ScreenId::MainMenu,     "Label3",      "Scales",         Show(ScreenId::ScaleViewer),  Hide(ScreenId::MainMenu)),
    detail::row(ScreenId::MainMenu,     "Label4",      "Tuner",          Show(ScreenId::Tuner),        Hide(ScreenId::MainMenu)),
    detail::row(ScreenId::MainMenu,     "Label6",      "Quit",           End),
    detail::row(ScreenId::ChordChart,   "mnuExit",     "E&xit",          End),
    detail::row(ScreenId::ChordChart,   "btm",         "&Back to Main",  Show(ScreenId::MainMenu),     Hide(ScreenId::ChordChart)),
    detail::row(ScreenId::ChordChart,   "bf",          "Tuner",          Hide(ScreenId::ChordChart),   Show(ScreenId::Tuner)),
    detail::row(ScreenId::ChordChart,   "dadvg",       "Scales",         Show(ScreenId::ScaleViewer),  Hide(ScreenId::ChordChart)),
    detail::row(ScreenId::Tuner,        "btm",         "&Back to Main",  Show(ScreenId::MainMenu),     Hide(ScreenId::Tuner)),
    detail::row(ScreenId::Tuner,        "exndite",     "E&xit",          End),
    detail::row(ScreenId::Tuner,        "mnuChords",   "&Chords",        Show(ScreenId::ChordChart),   Hide(ScreenId::Tuner)),
    detail::row(ScreenId::Tuner,        "scales",      "&Scales",        Show(ScreenId::ScaleViewer),  Hide(ScreenId::Tuner)),
    detail::row(ScreenId::ScaleViewer,  "mnuBAck",     "&Back To Main",  Show(ScreenId::MainMenu),     Hide(ScreenId::ScaleViewer)),
    detail::row(ScreenId::ScaleViewer,  "mnuENd",      "E&xit",          End),
    detail::row(ScreenId::ScaleViewer,  "mnbuCHords",  "Chords",         Show(ScreenId::ChordChart),   Hide(ScreenId::ScaleViewer)),
    detail::row(ScreenId::ScaleViewer,  "sgd",         "Tuner",          Show(ScreenId::Tuner),        Hide(ScreenId::ScaleViewer)),
}};
// clang-format on

// The navigation steps run on a close request, after the screen's unload handling (where the
// shell sizes the scale viewer's sponsor panels) and before the window is destroyed.
//
// Startup has no close box; only the system's close command reaches it. It asks to show itself
// and, since a process with no main screen has no way back, the program then ends.
struct UnloadRow {
    ScreenId screen;
    std::array<NavigationStep, 2> steps;
    std::size_t stepCount;
};
// clang-format off
inline constexpr std::array<UnloadRow, ScreenCount> UnloadTable{{
    // screen               steps                            how many run
    {ScreenId::MainMenu,    {Show(ScreenId::MainMenu), End}, 2},
    {ScreenId::ChordChart,  {Show(ScreenId::MainMenu), End}, 1},
    {ScreenId::Tuner,       {Show(ScreenId::MainMenu), End}, 1},
    {ScreenId::ScaleViewer, {Show(ScreenId::MainMenu), End}, 1},
}};
// clang-format on

// The row of `screen` whose label or menu item is named `control`, or none.
std::optional<NavigationRow> findNavigation(ScreenId screen, std::string_view control);

// What the navigator asks of whoever owns the real screens (windows in the program, a recorder
// in tests). Each call runs to completion before the navigator goes on.
class ScreenHost {
public:
    virtual ~ScreenHost() = default;
    virtual void create(ScreenId id) = 0; // window and controls at their design values
    virtual void loadHandling(ScreenId id) = 0;
    virtual void show(ScreenId id) = 0; // visible, in front, active
    virtual void hide(ScreenId id) = 0;
    virtual void unloadHandling(ScreenId id) = 0;
    virtual void destroy(ScreenId id) = 0;
    virtual void end() = 0; // every window goes, no unload handling, exit 0
};

// Carries out Show, Hide, close requests and End on a ScreenSet and tells the host what to do.
// Once End has run, every further request is ignored.
class Navigator {
public:
    explicit Navigator(ScreenHost& host)
        : host_(host) {}

    void start() { show(ScreenId::MainMenu); }
    void show(ScreenId id);
    void hide(ScreenId id);
    void end();
    void perform(const NavigationRow& row);
    // A close request from the window system. Ignored for a screen that is not on view.
    void closeRequest(ScreenId id);

    const ScreenSet& screens() const { return set_; }
    bool ended() const { return ended_; }

private:
    void run(const std::array<NavigationStep, 2>& steps, std::size_t count);

    ScreenHost& host_;
    ScreenSet set_;
    bool ended_ = false;
};

} // namespace plektaro
