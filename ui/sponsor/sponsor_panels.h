#pragma once

#include <plektaro/core/screens.h>
#include <plektaro/interfaces/page_address.h>
#include <plektaro/ui/toolkit/form.h>
#include <plektaro/ui/toolkit/web_panel.h>

#include <QList>
#include <QUrl>

#include <array>
#include <string_view>

namespace plektaro::sponsor {

// Every screen carries two sponsor panels near its bottom edge: the left one, Scriptlet2, starts
// on index.htm, the right one, Scriptlet1, on test002.htm. The shell makes them (app/shell.h);
// a screen only leaves their places free.
enum class PanelSide { Left, Right };
inline constexpr std::string_view LeftPanelName = "Scriptlet2";
inline constexpr std::string_view RightPanelName = "Scriptlet1";

struct SponsorPanelRow {
    ScreenId screen;
    std::string_view name;
    PanelSide side;
    Twips left, top, width, height; // at creation, in the screen's client area
    std::string_view page;
};

// Per screen the left panel is stored first, so it lies in front where the two overlap.
// clang-format off
inline constexpr std::array<SponsorPanelRow, 8> SponsorPanels{{
    {ScreenId::MainMenu, "Scriptlet2", PanelSide::Left,  240,  4680, 3000, 1845, LeftPanelPage },
    {ScreenId::MainMenu, "Scriptlet1", PanelSide::Right, 5880, 4680, 3000, 1845, RightPanelPage},
    {ScreenId::ChordChart,   "Scriptlet2", PanelSide::Left,  0,    6000, 3000, 1845, LeftPanelPage },
    {ScreenId::ChordChart,   "Scriptlet1", PanelSide::Right, 5160, 6000, 3000, 1845, RightPanelPage},
    {ScreenId::Tuner,   "Scriptlet2", PanelSide::Left,  0,    3360, 3000, 1845, LeftPanelPage },
    {ScreenId::Tuner,   "Scriptlet1", PanelSide::Right, 5280, 3480, 3000, 1845, RightPanelPage},
    {ScreenId::ScaleViewer,  "Scriptlet2", PanelSide::Left,  0,    3840, 3000, 1845, LeftPanelPage },
    {ScreenId::ScaleViewer,  "Scriptlet1", PanelSide::Right, 5160, 3840, 3000, 1845, RightPanelPage},
}};
// clang-format on

constexpr bool eachScreenHasItsLeftPanelStoredBeforeItsRight() {
    for (ScreenId screen : AllScreens) {
        int seen = 0;
        for (const SponsorPanelRow& row : SponsorPanels) {
            if (row.screen != screen)
                continue;
            const bool expected = seen == 0
                                      ? row.side == PanelSide::Left && row.name == LeftPanelName
                                      : row.side == PanelSide::Right && row.name == RightPanelName;
            if (!expected)
                return false;
            ++seen;
        }
        if (seen != 2)
            return false;
    }
    return true;
}
static_assert(eachScreenHasItsLeftPanelStoredBeforeItsRight());

// Run-time sizes, in twips.
inline constexpr Twips LeftPanelWidth = 5415;
inline constexpr Twips LeftPanelHeight = 1845;
inline constexpr Twips RightPanelWidth = 4815;
inline constexpr Twips RightPanelHeight = 1695;

// Creates `screen`'s two panels in `form` (after its controls, so they lie in front of them),
// each on its first page and queued for its page view, and connects the notification handlers
// that screen has. The shell calls it once, right after the screen's constructor.
void createSponsorPanels(toolkit::Form& form, ScreenId screen);

// Sets, in this order, the width and height of the left panel that createSponsorPanels() made in
// `form`, then the right one's. Each panel keeps its left and top. The shell runs it first in
// the load handling of every screen, and in the scale viewer's unload handling.
void sizeSponsorPanels(const toolkit::Form& form);

// The sponsor's home page (scheme, host and root path), as configured at build time.
QString sponsorSiteAddress();
// Tests point the panels at a server of their own.
void setSponsorSiteAddress(const QString& address);

// The other servers the sponsor's pages load content from (scheme, host and port each), as
// configured at build time; usually none.
QList<QUrl> sponsorContentOrigins();
// Tests name servers of their own (before the engine starts).
void setSponsorContentOrigins(const QList<QUrl>& origins);

// The chord chart's left panel's message when its page asks for the sponsor.
inline constexpr std::string_view NoSponsorCaption = "Plektaro";
inline constexpr std::string_view NoSponsorText =
    "No current Sponsor Specified: Cannot connect to sponsor Website.";

} // namespace plektaro::sponsor
