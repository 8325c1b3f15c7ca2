/*
 * Shapes the tree that screen readers see through two accessible factories. The view factory
 * answers for widgets marked by setDecorative and for plain QWidgets, whose accessible then skips
 * marked children. The application factory adds visible menus without a parent after the windows.
 * Both lists are worked out afresh on every call, so childCount, child and indexOfChild have to
 * apply the same filter and order.
 */
#include "kit/accessibility/AccessibleTree.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMenu>

namespace vontel::kit {

namespace {

// A dynamic property, so a widget of any class can carry the mark.
constexpr const char* kDecorativeProperty = "vontelDecorative";

// A plain view (a row, a card, a button's label, a window) as Qt shows it, without its decorative
// children.
class ContainerAccessible final : public QAccessibleWidget {
public:
    // A window made of a plain view is a window to a screen reader, not a filler.
    explicit ContainerAccessible(QWidget* view)
        : QAccessibleWidget(view, view->isWindow() ? QAccessible::Window : QAccessible::Client) {}

    // Indices count shown children only, here and in the two methods below. With a label, a
    // decorative icon and a button, the count is 2, child(1) is the button, and indexOfChild gives
    // -1 for the icon.
    int childCount() const override {
        int count = 0;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i)
            count += shown(QAccessibleWidget::child(i)) ? 1 : 0;
        return count;
    }
    QAccessibleInterface* child(int index) const override {
        for (int i = 0, seen = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* each = QAccessibleWidget::child(i);
            // The && matters: seen goes up only for a shown child, so hidden ones take no index.
            if (shown(each) && seen++ == index)
                return each;
        }
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0, seen = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* each = QAccessibleWidget::child(i);
            if (each == child)
                return shown(each) ? seen : -1;
            seen += shown(each) ? 1 : 0;
        }
        return -1;
    }

private:
    // A child without a QObject counts as shown, since isDecorative is false for null.
    static bool shown(const QAccessibleInterface* child) { return child != nullptr && !isDecorative(child->object()); }
};

// The decoration itself, should anything reach it: nothing to read, not on screen to a reader.
class DecorationAccessible final : public QAccessibleWidget {
public:
    explicit DecorationAccessible(QWidget* view) : QAccessibleWidget(view, QAccessible::Graphic) {}
    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

// Only where Qt would make its plain accessible: the class name is QWidget's own once the views'
// classes have found nothing more particular.
QAccessibleInterface* viewAccessible(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* view = static_cast<QWidget*>(object);
    // Tested before the class name, so a decorative label or button is caught as well as a plain
    // view.
    if (isDecorative(object))
        return new DecorationAccessible(view);
    if (className == QLatin1String("QWidget"))
        return new ContainerAccessible(view);
    // Null passes the question on, and Qt tries its other factories and then the base class's
    // name.
    return nullptr;
}

// Menus with a parent are left out. An index into this list holds only until a menu opens or
// closes.
QList<QMenu*> ownerlessMenus() {
    QList<QMenu*> menus;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(widget);
        if (menu != nullptr && menu->parent() == nullptr && menu->isVisible())
            menus.append(menu);
    }
    return menus;
}

class ApplicationAccessible final : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(ownerlessMenus().size()); }
    QAccessibleInterface* child(int index) const override {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        // Windows keep their indices and menus follow: with two windows and one menu, index 2 is
        // the menu. Past the end, value() gives a null pointer, for which Qt returns no
        // accessible.
        return QAccessible::queryAccessibleInterface(ownerlessMenus().value(index - windows));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const int window = QAccessibleApplication::indexOfChild(child);
        if (window >= 0 || child == nullptr)
            return window;
        // Anything but a menu casts to null, which the list never holds, so the result is -1.
        const qsizetype menu = ownerlessMenus().indexOf(qobject_cast<QMenu*>(child->object()));
        return menu < 0 ? -1 : QAccessibleApplication::childCount() + int(menu);
    }
};

QAccessibleInterface* applicationAccessible(const QString&, QObject* object) {
    if (object != nullptr && object == qApp)
        return new ApplicationAccessible;
    return nullptr;
}

void installViewAccessible() {
    // The initialiser of a static runs once, so setDecorative can call this for every view.
    static const bool installed = (QAccessible::installFactory(viewAccessible), true);
    Q_UNUSED(installed);
}

} // namespace

void setDecorative(QWidget* view) {
    // Installed here too, so the mark works even where installApplicationAccessible() has not been
    // called.
    installViewAccessible();
    view->setProperty(kDecorativeProperty, true);
}

bool isDecorative(const QObject* object) { return object != nullptr && object->property(kDecorativeProperty).toBool(); }

void installApplicationAccessible() {
    // Qt keeps the accessible it has made for an object, so a factory installed after the first
    // query would not replace the application's.
    QAccessible::installFactory(applicationAccessible);
    installViewAccessible();
}

} // namespace vontel::kit
