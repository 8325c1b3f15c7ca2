/*
 * Adds a view's open popup menu to its accessible tree as one extra child, placed after the
 * children QAccessibleWidget counts. The overrides for the count, the child, its index and the
 * state each ask openMenu afresh, so nothing is cached and they agree with each other as long as
 * no menu opens or closes between the calls.
 */
#include "kit/accessibility/MenuOwnerAccessible.h"

#include <QMenu>

namespace vontel::kit {

MenuOwnerAccessible::MenuOwnerAccessible(QWidget* owner, QAccessible::Role role, const QString& name)
    : QAccessibleWidget(owner, role, name) {}

QMenu* MenuOwnerAccessible::openMenu(const QWidget* owner) {
    if (owner == nullptr)
        return nullptr;
    for (QObject* child : owner->children()) {
        auto* menu = qobject_cast<QMenu*>(child);
        if (menu != nullptr && menu->isVisible())
            return menu;
    }
    return nullptr;
}

int MenuOwnerAccessible::childCount() const {
    return QAccessibleWidget::childCount() + (openMenu(widget()) != nullptr ? 1 : 0);
}

QAccessibleInterface* MenuOwnerAccessible::child(int index) const {
    const int own = QAccessibleWidget::childCount();
    if (index < own)
        return QAccessibleWidget::child(index);
    // With three children of Qt's own, index 3 is the menu, and indexOfChild has to give the same
    // 3 back for it.
    if (index == own)
        return QAccessible::queryAccessibleInterface(openMenu(widget()));
    return nullptr;
}

int MenuOwnerAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const int own = QAccessibleWidget::indexOfChild(child);
    if (own >= 0 || child == nullptr)
        return own;
    QMenu* menu = openMenu(widget());
    return menu != nullptr && child->object() == menu ? QAccessibleWidget::childCount() : -1;
}

QAccessible::State MenuOwnerAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    if (openMenu(widget()) != nullptr) {
        s.focused = false;
        s.expanded = true;
    }
    return s;
}

} // namespace vontel::kit
