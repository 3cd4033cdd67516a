#include <plektaro/app/shell.h>

#include <plektaro/audio/tick.h>

#include <plektaro/ui/chord_chart/chord_chart.h>
#include <plektaro/ui/main_menu/main_menu.h>
#include <plektaro/ui/main_menu/main_menu_layout.h>
#include <plektaro/ui/scale_viewer/scale_viewer.h>
#include <plektaro/ui/sponsor/panel_engine_loader.h>
#include <plektaro/ui/sponsor/sponsor_panels.h>
#include <plektaro/ui/text/text.h>
#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/toolkit/layout.h>
#include <plektaro/ui/tuner/tuner.h>

#include <QAction>
#include <QPixmapCache>

namespace plektaro::app {

// The engine starts loading once the title screen's slide-in is over; the sponsor layer, which
// does not link the screens, keeps its own figures of it.
static_assert(sponsor::SlideInTicks == screens::main_menu::SlideInTicks &&
                  sponsor::SlideInTickMs == screens::main_menu::AnimationInterval,
              "the engine's start delay no longer covers the title screen's slide-in");

Shell::Shell(Factory factory, Ending ending)
    : factory_(std::move(factory))
    , ending_(std::move(ending)) {}

Shell::~Shell() = default;

void Shell::create(ScreenId id) {
    auto& slot = forms_[indexOf(id)];
    slot = factory_(id, sound_, preferences_);
    // Right after the screen's constructor: the panels lie in front of its controls.
    sponsor::createSponsorPanels(*slot, id);
    slot->orderTabsByPlace();
    bindNavigation(id, *slot);
    connect(slot.get(), &toolkit::Form::closeRequested, this,
            [this, id] { navigator_.closeRequest(id); });
}

void Shell::bindNavigation(ScreenId id, toolkit::Form& form) {
    for (const NavigationRow& row : NavigationTable) {
        if (row.screen != id)
            continue;
        const auto act = [this, row] { navigator_.perform(row); };
        if (QAction* item = form.menuItem(row.control))
            connect(item, &QAction::triggered, this, act);
        else if (auto* label = form.findChild<toolkit::Label*>(text::toQString(row.control)))
            connect(label, &toolkit::Element::clicked, this, act);
        else
            qFatal("no control %s on %s", row.control.data(), nameOf(id).data());
    }
}

void Shell::loadHandling(ScreenId id) {
    runLoadHandling(*screen(id), id);
}

void Shell::show(ScreenId id) {
    toolkit::Form* form = screen(id);
    form->show();
    form->raise();
    form->activateWindow();
}

void Shell::hide(ScreenId id) {
    screen(id)->hide();
}

void Shell::unloadHandling(ScreenId id) {
    runUnloadHandling(*screen(id), id);
}

void Shell::destroy(ScreenId id) {
    // The close request may still be on the window's stack: let Qt delete it afterwards.
    std::unique_ptr<toolkit::Form> form = std::move(forms_[indexOf(id)]);
    form->hide();
    form.release()->deleteLater();
    // The style keeps what it draws in the pixmap cache under keys that hold each widget's own
    // palette, and the window icon under its icon's own key: nothing drawn later finds them.
    // Left there, every opening of a screen added up to the cache's 10 MB limit.
    QPixmapCache::clear();
}

void Shell::end() {
    for (auto& slot : forms_) {
        if (!slot)
            continue;
        slot->hide();
        slot.release()->deleteLater();
    }
    ending_();
}

void runLoadHandling(toolkit::Form& screen, ScreenId id) {
    if (PanelSizing[indexOf(id)].onLoad)
        sponsor::sizeSponsorPanels(screen);
    screen.loadHandling();
}

void runUnloadHandling(toolkit::Form& screen, ScreenId id) {
    if (PanelSizing[indexOf(id)].onUnload)
        sponsor::sizeSponsorPanels(screen);
    screen.unloadHandling();
}

std::unique_ptr<toolkit::Form> makeScreen(ScreenId id, std::shared_ptr<audio::SoundOutput> sound,
                                          std::shared_ptr<preferences::Preferences> preferences) {
    switch (id) {
    case ScreenId::MainMenu:
        return std::make_unique<screens::MainMenu>();
    case ScreenId::ChordChart:
        return std::make_unique<screens::ChordChart>(sound::synthPhrasePlayers(std::move(sound)),
                                                     std::move(preferences));
    case ScreenId::Tuner:
        return std::make_unique<screens::Tuner>(
            sound::wavFilePlayers(sound), std::move(preferences),
            std::make_unique<sound::ClipPlayer>(QStringLiteral("tick"), audio::tickClip(), sound));
    case ScreenId::ScaleViewer:
        return std::make_unique<screens::ScaleViewer>(sound::synthPhrasePlayers(std::move(sound)),
                                                      std::move(preferences));
    }
    return nullptr;
}

} // namespace plektaro::app
