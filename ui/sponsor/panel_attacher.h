#pragma once

#include <plektaro/interfaces/panel_engine.h>
#include <plektaro/ui/toolkit/web_panel.h>

namespace plektaro::sponsor {

// Page views are handed out one panel per turn of the event loop, and each panel's first page in
// the turn after, so no single turn holds the screen up for long.

// Queues `panel` for its page view: it gets one in its turn once there is an engine. Call it as
// soon as the panel is made; a panel that goes before its turn is skipped.
void queueForPageView(toolkit::WebPanel& panel);

// Gives every queued panel, and every one queued later, a page view from `engine`. nullptr stops
// giving views (panels keep the ones they have). The engine must outlive every view it made.
void setPanelEngine(PanelEngine* engine);
PanelEngine* panelEngine();

} // namespace plektaro::sponsor
