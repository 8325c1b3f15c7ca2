#pragma once

#include "kit/settings/SettingsRowIcon.h"

#include <QString>

#include <functional>

class QWidget;

namespace vontel::kit {

// One pane of the settings window: its identity, sidebar title and icon, and how to make its page.
// The page is made when the pane is shown and destroyed when another is, so a pane's widgets exist
// only while it is the current pane.
struct SettingsPane {
    using Content = std::function<QWidget*()>;

    SettingsPane(QString id, QString title, SettingsRowIcon icon, Content content)
        : id(std::move(id)), title(std::move(title)), icon(std::move(icon)), content(std::move(content)) {}
    SettingsPane(QString id, QString title, const QString& symbol, Content content)
        : SettingsPane(std::move(id), std::move(title), SettingsRowIcon::symbol(symbol), std::move(content)) {}

    QString id;
    QString title;
    SettingsRowIcon icon;
    Content content;
};

} // namespace vontel::kit
