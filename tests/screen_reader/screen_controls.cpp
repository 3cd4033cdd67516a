// Prints every screen's own control list as a screen reader should find it: one line per control
// of the screen's layout and per sponsor panel, "screen<TAB>control<TAB>accessible name", from
// the screens as the shell makes them, offscreen. The screen reader test holds the live tree
// of the running program against these lists.

#include <plektaro/app/shell.h>
#include <plektaro/ui/sponsor/sponsor_panels.h>
#include <plektaro/ui/toolkit/appearance.h>
#include <plektaro/ui/toolkit/web_panel.h>

#include <QAccessible>
#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    plektaro::toolkit::applyToolkitDefaults(app);
    auto sound = std::make_shared<plektaro::audio::SoundOutput>();
    // Held in memory only: the lists are those of the right-handed screens a new user sees.
    auto preferences = std::make_shared<plektaro::preferences::Preferences>();
    for (plektaro::ScreenId id : plektaro::AllScreens) {
        std::unique_ptr<plektaro::toolkit::Form> form =
            plektaro::app::makeScreen(id, sound, preferences);
        plektaro::sponsor::createSponsorPanels(*form, id);
        std::vector<QObject*> controls = form->layoutControls();
        for (auto* panel : form->client().findChildren<plektaro::toolkit::WebPanel*>())
            controls.push_back(panel);
        for (QObject* control : controls) {
            const QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
            const QString name = iface ? iface->text(QAccessible::Name) : QString();
            std::printf("%s\t%s\t%s\n", plektaro::nameOf(id).data(),
                        qPrintable(control->objectName()), qPrintable(name));
        }
    }
    return 0;
}
