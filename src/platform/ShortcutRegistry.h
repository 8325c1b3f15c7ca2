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
// handler runs when the shortcut's key is released. One combination belongs to one registered
// name: a conflict is never stored, and one found in the settings leaves a name without a shortcut,
// logged. Lives on the main thread, and ends before the application object does (the X11 backend
// works on the application's X connection).
class ShortcutRegistry : public QObject {
    Q_OBJECT
public:
    explicit ShortcutRegistry(std::unique_ptr<ShortcutBackend> backend = ShortcutBackend::create(),
                              QObject* parent = nullptr);
    ~ShortcutRegistry() override;

    // Registers the name: its shortcut is held from now on and the handler runs on each release.
    // A second call for the same name replaces the handler. When a registered name already has the
    // same combination, one of the two is left without a shortcut (stored so, logged, announced):
    // a combination the user recorded wins over a default, else the name registered first.
    void onKeyUp(const ShortcutName& name, std::function<void()> handler);

    // The stored shortcut, else the name's default; none once the user cleared it.
    std::optional<Shortcut> shortcut(const ShortcutName& name) const;
    // Stores the shortcut (none clears it), holds it instead of the old one, announces the change.
    // Refused, logged and false when another registered name has the combination.
    bool setShortcut(const ShortcutName& name, const std::optional<Shortcut>& shortcut);
    // Forgets what the user stored, so the names have their defaults again; a name whose default
    // another registered name has is left without a shortcut, logged.
    void reset(const QList<ShortcutName>& names);
    // The registered name other than `exceptId` whose shortcut is this combination.
    std::optional<ShortcutName> holderOf(const Shortcut& shortcut, const QString& exceptId = {}) const;

    // While disabled a name's shortcut is not held: its combination reaches the focused window.
    // Disables are counted: a name is enabled again once each disable has had its enable.
    void disable(const QList<ShortcutName>& names);
    void enable(const QList<ShortcutName>& names);
    bool isEnabled(const ShortcutName& name) const;
    // Whether the name's shortcut is held by another program instead of us (as the desktop
    // reported when it was last grabbed); false while the name is not held.
    bool isTakenByOther(const ShortcutName& name) const;

    // The server time at which the combination whose handlers run now was pressed; nullopt outside a
    // handler, and where the desktop gives none.
    std::optional<ServerTime> pressTime() const { return m_pressedAt; }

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
    // Stores none for the name, as when the user clears it, and says why in the log; the caller
    // announces the change.
    void unassign(Entry& loser, const Shortcut& shortcut, const ShortcutName& holder);
    void sync(Entry& entry);
    void syncAll(const QList<ShortcutName>& names);
    void dispatch(const Shortcut& shortcut, std::optional<ServerTime> pressedAt);

    std::unique_ptr<ShortcutBackend> m_backend;
    std::vector<Entry> m_entries;
    QHash<QString, int> m_disabled;
    std::optional<ServerTime> m_pressedAt;
};

} // namespace vontel::platform
