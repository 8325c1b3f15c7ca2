#pragma once

#include <QString>

class QWidget;

namespace vontel::kit {

// Says a message to a screen reader once: a notification shown in the window of `near` until the
// next message, drawn as nothing. Screen readers speak a notification that appears; Qt 6.4's bridge
// sends the object where a change of name or description should carry the new text, so Orca
// speaks no such change. Main thread.
void announce(QWidget* near, const QString& message);

// From now on a new name or description of the element with the keyboard focus is said as a
// notification instead of going out as a change that a screen reader cannot read ("Copied" on a
// button just pressed, a recorder's "Press keys…"). Call once, with the application's accessible.
void installSpokenChanges();

} // namespace vontel::kit
