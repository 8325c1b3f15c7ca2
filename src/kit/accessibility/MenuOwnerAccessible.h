#pragma once

#include <QAccessibleWidget>

class QMenu;

namespace vontel::kit {

// The accessible of a view that opens a popup menu as its child. Qt's bridge lists no popup window
// under the application, so a screen reader walking the tree would never find the menu: it is
// listed here, as the view's last child, while it is open. The view beneath an open menu is not
// the focus; the item the keyboard highlights is (Qt's menu reports it). Main thread.
class MenuOwnerAccessible : public QAccessibleWidget {
public:
    MenuOwnerAccessible(QWidget* owner, QAccessible::Role role, const QString& name = QString());

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessible::State state() const override;

    // The menu the view has open now, if any.
    static QMenu* openMenu(const QWidget* owner);
};

} // namespace vontel::kit
