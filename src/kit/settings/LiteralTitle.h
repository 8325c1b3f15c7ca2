#pragma once

#include <QString>

class QAbstractButton;

namespace vontel::kit {

// Qt reads "&" in a button's or a menu item's text as the mark of a mnemonic: the next character
// becomes an Alt shortcut and the "&" disappears from what is read out. Titles are shown as given.

// Sets the button's text with no mnemonic shortcut and with the title as its accessible name.
void setLiteralTitle(QAbstractButton* button, const QString& title);
// The text for a menu item (QAction) that shows `title` literally: every "&" doubled.
QString menuItemText(const QString& title);
// What a menu shows for an item's text: each doubled "&" as one.
QString shownMenuItemText(const QString& text);

} // namespace vontel::kit
