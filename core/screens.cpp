/*
 * Moves the program between screens by running table rows of show, hide and end steps, keeping the
 * loaded and visible flags in line with what the host is told. A screen is created on its first
 * show and survives being hidden; a close request runs its unload steps and then destroys it. Once
 * ended_ is set, further requests do nothing.
 */
#include <plektaro/core/screens.h>

#include <plektaro/core/table_checks.h>

#include <algorithm>
#include <utility>

namespace plektaro {

namespace {
static_assert(allDistinct(NavigationTable,
                          [](const NavigationRow& r) {
                              return std::pair{r.screen, r.control};
                          }),
              "a control names two navigation rows");

// closeRequest indexes UnloadTable by screen without searching, so a misplaced row would run
// another screen's steps.
constexpr bool unloadRowsInScreenOrder() {
    for (std::size_t i = 0; i < UnloadTable.size(); ++i)
        if (indexOf(UnloadTable[i].screen) != i)
            return false;
    return true;
}
static_assert(unloadRowsInScreenOrder(), "UnloadTable is indexed by ScreenId");
} // namespace

int ScreenSet::visibleCount() const {
    return static_cast<int>(
        std::count_if(states_.begin(), states_.end(), [](const State& s) { return s.visible; }));
}

void ScreenSet::markVisible(ScreenId id, bool on) {
    State& s = states_[indexOf(id)];
    s.visible = on && s.loaded;
}

std::optional<NavigationRow> findNavigation(ScreenId screen, std::string_view control) {
    const auto it =
        std::find_if(NavigationTable.begin(), NavigationTable.end(),
                     [&](const auto& r) { return r.screen == screen && r.control == control; });
    if (it == NavigationTable.end())
        return std::nullopt;
    return *it;
}

void Navigator::show(ScreenId id) {
    if (ended_)
        return;
    if (!set_.loaded(id)) {
        host_.create(id);
        // Marked before the load handling runs, so a nested show of the same screen doesn't create
        // it twice.
        set_.markLoaded(id);
        host_.loadHandling(id);
        // If the program ended during the load handling, the screen must not appear.
        if (ended_)
            return;
    }
    set_.markVisible(id, true);
    host_.show(id);
}

void Navigator::hide(ScreenId id) {
    if (ended_ || !set_.loaded(id))
        return;
    set_.markVisible(id, false);
    host_.hide(id);
}

void Navigator::end() {
    if (ended_)
        return;
    // Set first, so a call back into the navigator during host_.end() finds it already ended.
    ended_ = true;
    host_.end();
}

void Navigator::perform(const NavigationRow& row) {
    run(row.steps, row.stepCount);
}

void Navigator::closeRequest(ScreenId id) {
    // Only a screen on view has a close box. A request for a hidden one (the window system may
    // still send it) is ignored: its unload handling would put the main screen on view beside
    // the screen in front.
    if (ended_ || !set_.visible(id))
        return;
    host_.unloadHandling(id);
    const UnloadRow& unload = UnloadTable[indexOf(id)];
    run(unload.steps, unload.stepCount);
    // After an end, whether from the unload handling or a step, the screen is neither marked
    // unloaded nor destroyed here.
    if (ended_)
        return;
    set_.markUnloaded(id);
    host_.destroy(id);
}

void Navigator::run(const std::array<NavigationStep, 2>& steps, std::size_t count) {
    for (std::size_t i = 0; i < count && !ended_; ++i) {
        const NavigationStep& step = steps[i];
        switch (step.kind) {
        case StepKind::Show:
            show(step.screen);
            break;
        case StepKind::Hide:
            hide(step.screen);
            break;
        case StepKind::End:
            end();
            break;
        }
    }
}

} // namespace plektaro
