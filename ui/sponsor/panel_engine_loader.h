#pragma once

#include <plektaro/interfaces/panel_engine.h>
#include <plektaro/ui/toolkit/form.h>

#include <QString>

#include <functional>

namespace plektaro::sponsor {

// What the engine's start waits for: the main screen's slide-in, which moves the title picture
// from its declared left to where it stops in 28 ticks of the 5 ms animation timer (the slide-in's
// steps and stops are the main menu's, in ui/main_menu/main_menu_layout.h). This library does not
// link the main menu, so the figures are repeated here; the shell, which links both, stops the
// build should they no longer agree.
inline constexpr int SlideInTicks = 28;
inline constexpr int SlideInTickMs = 5;
// A little after the slide-in's last tick, so that nothing of the engine competes with it.
inline constexpr int SlideInMarginMs = 10;

// How long after the main screen's first paint the engine starts to load: once the slide-in is
// over.
inline constexpr int EngineDelayAfterFirstPaintMs = SlideInTicks * SlideInTickMs + SlideInMarginMs;

// Starts the sponsor panels' engine once `firstScreen` has painted: the plugin beside the
// program (enginePluginPath()) with the pages of programPageFolder(). Until it is there the
// panels keep their places and sizes and show their background; without the plugin they stay so.
void startPanelEngine(toolkit::Form& firstScreen);

using EngineLoaded = std::function<void(PanelEngine* engine, const QString& error)>;

// The steps behind startPanelEngine(), now: sets the engine's environment, checks that the engine
// can start there (engineStartRefusal()), makes the shared GL context, opens the plugin's library
// on a worker thread (where its libraries' start-up runs), then, back on the UI thread and each in
// its own turn of the event loop, loads it as a Qt plugin, starts it on `pageFolder`, the
// sponsor's site (sponsorSiteAddress()) and its content servers (sponsorContentOrigins()) and
// hands it to setPanelEngine(). `loaded` gets the
// engine, or nullptr and what went wrong.
void loadPanelEngine(const QString& pluginPath, const QString& pageFolder, EngineLoaded loaded);

// Chromium reads its flags only from QTWEBENGINE_CHROMIUM_FLAGS. Unless the user set that, the
// shipped pages share one renderer process (eight views: 208 MiB instead of 248 MiB, and
// faster), a page from the web never runs in theirs (each site has a renderer of its own, about
// 20 MiB more while a page of the sponsor's site is on view) and Chromium logs only fatal
// errors. Unless QT_QUICK_BACKEND is set, the views draw in software.
void setEngineEnvironment();

} // namespace plektaro::sponsor
