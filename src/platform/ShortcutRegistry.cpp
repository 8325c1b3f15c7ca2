/*
 * Ties named shortcuts to three things: the stored setting, the combination held by the backend,
 * and the handler to run. The settings are read afresh each time, and sync() brings the backend
 * into line with them, so whatever changes a setting or a disable count must sync the name
 * afterwards. Conflicts are looked up among registered names before a combination is stored or
 * first held. A press comes back from the backend through dispatch(), which runs the handlers of
 * the entries holding that combination.
 */
#include "ShortcutRegistry.h"

#include "core/UserDefaults.h"
#include "core/VontelLog.h"

#include <QAction>
#include <QKeySequence>

namespace vontel::platform {

namespace {

QString settingsKey(const QString& id) { return QStringLiteral("shortcuts/") + id; }

// A cleared shortcut is stored as an empty text so that it stays cleared; a missing entry or one
// that is not a shortcut reads as the default.
std::optional<Shortcut> readStored(const ShortcutName& name) {
    const QVariant value = UserDefaults::open()->value(settingsKey(name.id));
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return name.defaultShortcut;
    const QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    if (auto stored = Shortcut::fromPortableText(text))
        return stored;
    return name.defaultShortcut;
}

// Whether the user recorded the name's shortcut, rather than it having its default.
bool isRecorded(const ShortcutName& name) {
    // A missing entry is no string, and a cleared one is empty text that does not parse, so both
    // count as not recorded.
    const QVariant value = UserDefaults::open()->value(settingsKey(name.id));
    return value.typeId() == QMetaType::QString && Shortcut::fromPortableText(value.toString()).has_value();
}

QKeySequence sequenceOf(const std::optional<Shortcut>& shortcut) {
    if (!shortcut)
        return {};
    return QKeySequence(QKeyCombination(shortcut->modifiers(), shortcut->key()));
}

} // namespace

ShortcutRegistry::ShortcutRegistry(std::unique_ptr<ShortcutBackend> backend, QObject* parent)
    : QObject(parent), m_backend(std::move(backend)) {
    connect(m_backend.get(), &ShortcutBackend::activated, this, &ShortcutRegistry::dispatch);
}

ShortcutRegistry::~ShortcutRegistry() = default;

void ShortcutRegistry::onKeyUp(const ShortcutName& name, std::function<void()> handler) {
    if (Entry* existing = entry(name.id)) {
        // Updating in place keeps the entry's position, and with it its precedence as the earlier
        // registered name, as well as its record of what is held.
        existing->handler = std::move(handler);
        existing->name = name;
        sync(*existing);
        return;
    }
    // The entry goes in before the conflict is settled because unassign() needs an entry for the
    // loser, which may be this very name. The search leaves it out by its identifier.
    m_entries.push_back(Entry{name, std::move(handler), std::nullopt});
    const std::optional<Shortcut> wanted = readStored(name);
    const std::optional<ShortcutName> holder = wanted ? holderOf(*wanted, name.id) : std::nullopt;
    if (holder) {
        // The newcomer wins only with a recorded shortcut against a default. If both are recorded
        // or both are defaults, the holder keeps the combination.
        const bool addedWins = isRecorded(name) && !isRecorded(*holder);
        const ShortcutName& loser = addedWins ? *holder : name;
        unassign(*entry(loser.id), *wanted, addedWins ? name : *holder);
        emit shortcutChanged(loser.id);
    }
    // The entry is looked up again because a slot run by shortcutChanged may register a name and
    // so move the entries in memory. If this name lost, its setting is now empty and nothing is
    // grabbed.
    sync(*entry(name.id));
}

std::optional<Shortcut> ShortcutRegistry::shortcut(const ShortcutName& name) const { return readStored(name); }

bool ShortcutRegistry::setShortcut(const ShortcutName& name, const std::optional<Shortcut>& shortcut) {
    if (shortcut) {
        if (const std::optional<ShortcutName> holder = holderOf(*shortcut, name.id)) {
            VontelLog::log(QStringLiteral("Shortcut %1 refused for %2: %3 has it")
                               .arg(shortcut->displayText(), name.title(), holder->title()));
            return false;
        }
    }
    // Clearing writes empty text instead of removing the entry, since a missing entry would bring
    // the default back.
    UserDefaults::open()->setValue(settingsKey(name.id), shortcut ? shortcut->portableText() : QString());
    syncAll({name});
    emit shortcutChanged(name.id);
    return true;
}

void ShortcutRegistry::reset(const QList<ShortcutName>& names) {
    {
        // All entries are removed before any name is looked at again, so that no check below meets
        // a stored combination that this same reset is about to forget.
        auto settings = UserDefaults::open();
        for (const ShortcutName& name : names)
            settings->remove(settingsKey(name.id));
    }
    // Each name in turn, so of two reset names with one default the first keeps it.
    for (const ShortcutName& name : names) {
        Entry* e = entry(name.id);
        const std::optional<Shortcut> wanted = readStored(name);
        const std::optional<ShortcutName> holder = wanted ? holderOf(*wanted, name.id) : std::nullopt;
        if (e && holder)
            unassign(*e, *wanted, *holder);
        else if (e)
            sync(*e);
    }
    // Announced only after all the names are settled, so a slot that reads another reset name's
    // shortcut sees its final value.
    for (const ShortcutName& name : names)
        emit shortcutChanged(name.id);
}

std::optional<ShortcutName> ShortcutRegistry::holderOf(const Shortcut& shortcut, const QString& exceptId) const {
    for (const Entry& e : m_entries) {
        // Compares what is stored, not what is held, so a disabled name still keeps its
        // combination from being given to others.
        if (e.name.id != exceptId && readStored(e.name) == shortcut)
            return e.name;
    }
    return std::nullopt;
}

void ShortcutRegistry::disable(const QList<ShortcutName>& names) {
    // The count does not depend on registration: a name disabled before onKeyUp() is registered
    // without being grabbed.
    for (const ShortcutName& name : names)
        ++m_disabled[name.id];
    syncAll(names);
}

void ShortcutRegistry::enable(const QList<ShortcutName>& names) {
    for (const ShortcutName& name : names) {
        auto it = m_disabled.find(name.id);
        // An enable without a matching disable is ignored. The entry must go at zero because
        // isEnabled() and sync() test only for its presence.
        if (it != m_disabled.end() && --it.value() == 0)
            m_disabled.erase(it);
    }
    syncAll(names);
}

bool ShortcutRegistry::isEnabled(const ShortcutName& name) const { return !m_disabled.contains(name.id); }

bool ShortcutRegistry::isTakenByOther(const ShortcutName& name) const {
    for (const Entry& e : m_entries) {
        if (e.name.id == name.id)
            return e.held && m_backend->isTakenByOther(*e.held);
    }
    return false;
}

void ShortcutRegistry::bindAction(QAction* action, const ShortcutName& name) {
    action->setShortcut(sequenceOf(shortcut(name)));
    // With the action as context, the connection ends when the action is destroyed, so the
    // captured pointer is not used after that.
    connect(this, &ShortcutRegistry::shortcutChanged, action, [this, action, name](const QString& changed) {
        if (changed == name.id)
            action->setShortcut(sequenceOf(shortcut(name)));
    });
}

ShortcutRegistry::Entry* ShortcutRegistry::entry(const QString& id) {
    for (Entry& e : m_entries) {
        if (e.name.id == id)
            return &e;
    }
    return nullptr;
}

void ShortcutRegistry::unassign(Entry& loser, const Shortcut& shortcut, const ShortcutName& holder) {
    VontelLog::log(QStringLiteral("Shortcut %1 is %2's, so %3 is left without a shortcut")
                       .arg(shortcut.displayText(), holder.title(), loser.name.title()));
    UserDefaults::open()->setValue(settingsKey(loser.name.id), QString());
    sync(loser);
}

void ShortcutRegistry::sync(Entry& e) {
    // `held` records what the backend was last asked to grab for this entry. Returning early when
    // nothing changed keeps the backend's counted grabs and releases in pairs, however often
    // sync() runs.
    const std::optional<Shortcut> wanted = m_disabled.contains(e.name.id) ? std::nullopt : readStored(e.name);
    if (wanted == e.held)
        return;
    // Grab the new combination before letting go of the old, so a shared one is never dropped.
    if (wanted)
        m_backend->grab(*wanted);
    if (e.held)
        m_backend->release(*e.held);
    e.held = wanted;
}

void ShortcutRegistry::syncAll(const QList<ShortcutName>& names) {
    for (const ShortcutName& name : names) {
        if (Entry* e = entry(name.id))
            sync(*e);
    }
}

void ShortcutRegistry::dispatch(const Shortcut& shortcut, std::optional<ServerTime> pressedAt) {
    // Handlers may change the registry, so collect them first.
    std::vector<std::function<void()>> handlers;
    for (const Entry& e : m_entries) {
        // Matching on `held` leaves out disabled names, and the second test skips an empty
        // std::function, which would throw when called.
        if (e.held == shortcut && e.handler)
            handlers.push_back(e.handler);
    }
    // Set only around the handlers, which read it through pressTime().
    m_pressedAt = pressedAt;
    for (const auto& handler : handlers)
        handler();
    m_pressedAt.reset();
}

} // namespace vontel::platform
