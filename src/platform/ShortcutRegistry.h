#pragma once

#include "platform/Shortcut.h"
#include "platform/ShortcutBackend.h"
#include "platform/ShortcutName.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;

namespace vontel::platform {

// The named global shortcuts of the program: each name's shortcut is kept in the user's settings
// (one entry per name), held globally while the name has a handler and is enabled, and its
// handler runs when the shortcut's key is released. Lives on the main thread, and ends before the
// application object does (the X11 backend works on the application's X connection).
class ShortcutRegistry : public QObject {
    Q_OBJECT
public:
    explicit ShortcutRegistry(std::unique_ptr<ShortcutBackend> backend = ShortcutBackend::create(),
                              QObject* parent = nullptr);
    ~ShortcutRegistry() override;

    // Registers the name: its shortcut is held from now on and the handler runs on each release.
    // A second call for the same name replaces the handler.
    void onKeyUp(const ShortcutName& name, std::function<void()> handler);

    // The stored shortcut, else the name's default; none once the user cleared it.
    std::optional<Shortcut> shortcut(const ShortcutName& name) const;
    // Stores the shortcut (none clears it), holds it instead of the old one, announces the change.
    void setShortcut(const ShortcutName& name, const std::optional<Shortcut>& shortcut);
    // Forgets what the user stored, so the names have their defaults again.
    void reset(const QList<ShortcutName>& names);

    // While disabled a name's shortcut is not held: its combination reaches the focused window.
    // Disables are counted: a name is enabled again once each disable has had its enable.
    void disable(const QList<ShortcutName>& names);
    void enable(const QList<ShortcutName>& names);
    bool isEnabled(const ShortcutName& name) const;
    // Whether the name's shortcut is held by another program instead of us (as the desktop
    // reported when it was last grabbed); false while the name is not held.
    bool isTakenByOther(const ShortcutName& name) const;

    // Keeps the action's shortcut equal to the name's, now and after every change.
    void bindAction(QAction* action, const ShortcutName& name);

signals:
    void shortcutChanged(const QString& name);

private:
    struct Entry {
        ShortcutName name;
        std::function<void()> handler;
        std::optional<Shortcut> held;
    };

    Entry* entry(const QString& id);
    void sync(Entry& entry);
    void syncAll(const QList<ShortcutName>& names);
    void dispatch(const Shortcut& shortcut);

    std::unique_ptr<ShortcutBackend> m_backend;
    std::vector<Entry> m_entries;
    QHash<QString, int> m_disabled;
};

} // namespace vontel::platform
