/*
 * Handles "&" in titles: "R&D" becomes "R&&D" for a menu item and back.
 */
#include "kit/settings/LiteralTitle.h"

#include <QAbstractButton>

namespace vontel::kit {

void setLiteralTitle(QAbstractButton* button, const QString& title) {
    button->setText(title);
    // Has to follow setText, which derives a shortcut from an "&" in the title.
    button->setShortcut(QKeySequence());
    button->setAccessibleName(title);
}

QString menuItemText(const QString& title) { return QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")); }

QString shownMenuItemText(const QString& text) {
    return QString(text).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

} // namespace vontel::kit
