#pragma once

class QObject;
class QWidget;

namespace vontel::kit {

// Marks a view as decoration (an icon beside the text that says the same): screen readers do not
// meet it. The views that hold such a view leave it out of their children.
void setDecorative(QWidget* view);
bool isDecorative(const QObject* object);

// Makes the application's accessible list the open menus that no view owns (the tray's) beside
// its windows, and plain views leave decoration out (a plain window is a window). Call once, after
// the QApplication exists and before anything asks for its accessible.
void installApplicationAccessible();

} // namespace vontel::kit
