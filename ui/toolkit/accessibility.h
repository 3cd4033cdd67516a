#pragma once

#include <QAccessible>

class QObject;
class QWidget;

namespace plektaro::toolkit {

class Label;

// Screen readers see the toolkit's drawn elements as children of their container: a label, an
// image, a shape or a line each with a role, a name, its place on screen and, when a click on it
// does something, a press action that does what the click does. Containers list their child
// windows and their elements together, in reading order (top to bottom, then left to right).
//
// Roles: a label or image that acts on a click is a push button; any other label static text;
// an image or shape a graphic; a line a separator. A frame is a grouping named by its caption,
// a picture box a graphic; either one that acts on a click (a focusable one the space bar
// plays) has the press action too. A container wholly under a sibling stacked in front of it
// (the tuner's hidden-behind panels) is not on view, nor is anything in it.

// Names `control` by the drawn label that captions it. Qt's bridge on Linux takes a combo box's
// name from its text and its label from a QLabel buddy, so the label gets a hidden QLabel buddy
// that says the same (left out of the tree, where the drawn label stands already); elsewhere
// the control's accessible name says it.
void labelFor(QWidget& control, const Label& caption);

// Registers the interfaces with Qt's accessibility; once per process, any number of calls.
void installAccessibility();

// Sends `event` about `object` to screen readers, when any listens.
void tellScreenReaders(QObject& object, QAccessible::Event event);

} // namespace plektaro::toolkit
