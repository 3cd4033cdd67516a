/*
 * Builds a screen's two sponsor panels from the SponsorPanels table and connects their
 * notifications through a second table, Handlers, which pairs a screen, a side and a notice with a
 * plain function. The site address and the content origins live in function-local statics, filled
 * from build settings on first use and replaced through the setters. Handlers read the site
 * address when a notification arrives, so a new one also reaches panels that already exist.
 * createSponsorPanels() has to run on a form before sizeSponsorPanels(), which looks the panels up
 * by name.
 */
#include <plektaro/ui/sponsor/sponsor_panels.h>

#include <plektaro/ui/sponsor/panel_attacher.h>
#include <plektaro/ui/text/text.h>
#include <plektaro/ui/toolkit/layout.h>
#include <plektaro/ui/toolkit/windows.h>

#include <QToolTip>

#ifndef PLEKTARO_SPONSOR_SITE
#error "PLEKTARO_SPONSOR_SITE is set by the build (CMake cache setting of that name)"
#endif
#ifndef PLEKTARO_SPONSOR_CONTENT_ORIGINS
#error "PLEKTARO_SPONSOR_CONTENT_ORIGINS is set by the build (CMake cache setting of that name)"
#endif

namespace plektaro::sponsor {

using namespace toolkit;

namespace {

QString& siteAddress() {
    static QString address = QStringLiteral(PLEKTARO_SPONSOR_SITE);
    return address;
}

// SkipEmptyParts keeps doubled spaces from adding an empty URL; a blank setting gives an empty
// list.
QList<QUrl>& contentOrigins() {
    static QList<QUrl> origins = [] {
        QList<QUrl> configured;
        // Separated by spaces; the build has checked each.
        for (const QString& origin : QStringLiteral(PLEKTARO_SPONSOR_CONTENT_ORIGINS)
                                         .split(QLatin1Char(' '), Qt::SkipEmptyParts))
            configured.append(QUrl(origin));
        return configured;
    }();
    return origins;
}

// The right panel turns visible and goes to the sponsor's website.
void showSponsorSite(Form&, WebPanel& panel) {
    panel.setVisible(true);
    panel.setAddress(sponsorSiteAddress());
}

void showSponsorSiteKeepingItsAddress(Form&, WebPanel& panel) {
    panel.setVisible(true);
    panel.setKeptAddress(sponsorSiteAddress());
    panel.setAddress(sponsorSiteAddress());
}

void reportNoSponsor(Form& form, WebPanel&) {
    showMessage(&form, text::toQString(NoSponsorCaption), text::toQString(NoSponsorText));
}

void reloadPanel(Form&, WebPanel& panel) {
    // First the tool tip that the page may be showing goes: it would describe what the reload
    // replaces. Then the page is shown afresh.
    QToolTip::hideText();
    panel.reload();
}

// Each value stands for one WebPanel signal. connectHandler() holds the mapping, so a new value
// needs a case there.
enum class Notice { DataNotice, NoticeOne, NoticeTwo };
using Handler = void (*)(Form&, WebPanel&);

struct HandlerRow {
    ScreenId screen;
    PanelSide side;
    Notice notice;
    Handler handler;
};

// Every notification that no row names is ignored.
// clang-format off
constexpr std::array<HandlerRow, 5> Handlers{{
    {ScreenId::ChordChart,   PanelSide::Right, Notice::DataNotice, showSponsorSite                 },
    {ScreenId::ChordChart,   PanelSide::Right, Notice::NoticeOne,  showSponsorSiteKeepingItsAddress},
    {ScreenId::ChordChart,   PanelSide::Right, Notice::NoticeTwo,  showSponsorSite                 },
    {ScreenId::ChordChart,   PanelSide::Left,  Notice::NoticeOne,  reportNoSponsor                 },
    {ScreenId::MainMenu, PanelSide::Right, Notice::NoticeTwo,  reloadPanel                     },
}};
// clang-format on

void connectHandler(Form& form, WebPanel& panel, const HandlerRow& row) {
    // The handler pointer is copied; form and panel are held by reference. Qt drops the connection
    // when the sender (panel) or the context object (form) is destroyed, so run is not called on
    // either afterwards. Taking no arguments, it fits signals with and without parameters.
    const auto run = [&form, &panel, handler = row.handler] { handler(form, panel); };
    switch (row.notice) {
    case Notice::DataNotice:
        QObject::connect(&panel, &WebPanel::dataNotice, &form, run); // name and value unused
        break;
    case Notice::NoticeOne:
        QObject::connect(&panel, &WebPanel::noticeOne, &form, run);
        break;
    case Notice::NoticeTwo:
        QObject::connect(&panel, &WebPanel::noticeTwo, &form, run);
        break;
    }
}

} // namespace

void createSponsorPanels(Form& form, ScreenId screen) {
    QList<QWidget*> storedOrder;
    for (const SponsorPanelRow& row : SponsorPanels) {
        if (row.screen != screen)
            continue;
        auto* panel = new WebPanel(&form.client());
        queueForPageView(*panel);
        panel->setObjectName(text::toQString(row.name));
        panel->setAccessibleName(row.side == PanelSide::Left ? QObject::tr("Sponsor page, left")
                                                             : QObject::tr("Sponsor page, right"));
        panel->setPlace({row.left, row.top, row.width, row.height});
        panel->setAddress(text::toQString(row.page));
        // On the main menu only the right panel finds a row (reloadPanel); the tuner's and the
        // scale viewer's panels find none.
        for (const HandlerRow& handler : Handlers)
            if (handler.screen == screen && handler.side == row.side)
                connectHandler(form, *panel, handler);
        storedOrder.append(panel);
    }
    // The order matters once the panels have their run-time widths: on the chord chart the left
    // one then spans 0 to 5415 twips and the right one starts at 5160, so 255 twips overlap.
    form.client().stackChildWindows(storedOrder);
}

void sizeSponsorPanels(const Form& form) {
    auto& left = form.control<WebPanel>(LeftPanelName);
    auto& right = form.control<WebPanel>(RightPanelName);
    left.setWidth(LeftPanelWidth);
    left.setHeight(LeftPanelHeight);
    right.setWidth(RightPanelWidth);
    right.setHeight(RightPanelHeight);
}

QString sponsorSiteAddress() {
    return siteAddress();
}

void setSponsorSiteAddress(const QString& address) {
    siteAddress() = address;
}

QList<QUrl> sponsorContentOrigins() {
    return contentOrigins();
}

// Replaces the whole list; copies handed out earlier keep the old origins.
void setSponsorContentOrigins(const QList<QUrl>& origins) {
    contentOrigins() = origins;
}

} // namespace plektaro::sponsor
