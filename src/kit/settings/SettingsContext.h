#pragma once

#include "kit/settings/SettingsChrome.h"

#include <QEvent>
#include <QImage>
#include <QMap>
#include <QString>

class QWidget;

namespace vontel::kit {

// Symbol name → image that replaces the built-in drawing of that name.
using SettingsSymbolImages = QMap<QString, QImage>;

// The values the kit's views hand down their widget tree: a value set on a widget holds for it and
// every descendant, up to a descendant that sets its own. Setting a value sends changeEvent() to
// the widget and all its descendants, so views that depend on it refresh. Main thread.
class SettingsContext {
public:
    // Written by the settings window, read by the shell; (26, 26) outside any window.
    static SettingsChrome chrome(const QWidget* widget);
    static void setChrome(QWidget* widget, const SettingsChrome& chrome);

    // Written by the shell for the pane it shows, read by pages for their top padding; 0 outside.
    static qreal topInset(const QWidget* widget);
    static void setTopInset(QWidget* widget, qreal inset);

    // Images that replace symbols of the same name in every SettingsSymbol below; empty by default.
    static SettingsSymbolImages symbolImages(const QWidget* widget);
    static void setSymbolImages(QWidget* widget, const SettingsSymbolImages& images);

    static QEvent::Type changeEvent();
};

} // namespace vontel::kit
