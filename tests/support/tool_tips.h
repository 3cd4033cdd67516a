#pragma once

// Reading the tip a resting pointer brings up, without waiting for the pointer to rest.
#include <QApplication>
#include <QHelpEvent>
#include <QString>
#include <QToolTip>
#include <QWidget>

namespace plektaro::test {

// The tip shown for a pointer resting at `inWindow` (the window's pixels), asked for as Qt asks:
// a tool-tip event to the frontmost widget there, which Qt passes on to its parents until one
// shows a tip. Empty if none does.
inline QString toolTipAt(QWidget& window, QPoint inWindow) {
    // A stand-in shown first: a tip the event does not replace is not taken for its answer.
    const QString none = QStringLiteral("(no tip shown)");
    QToolTip::showText(window.mapToGlobal(inWindow), none, &window);
    QWidget* target = window.childAt(inWindow);
    if (!target)
        target = &window;
    const QPoint local = target->mapFrom(&window, inWindow);
    QHelpEvent help(QEvent::ToolTip, local, target->mapToGlobal(local));
    QApplication::sendEvent(target, &help);
    const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    return shown == none ? QString() : shown;
}

} // namespace plektaro::test
