/*
 * Builds a settings group with one row per global shortcut, each row holding its own recorder. The
 * row table supplies order, symbol and name; a separate map of holder ids to titles lets a refusal
 * name the action that has the combination. After construction the pane only reacts: a recorder
 * reports a conflict change, and the handler words it once for both the row's detail and the
 * recorder's note.
 */
#include "menubar/ShortcutsPane.h"

#include "core/Localization.h"
#include "kit/settings/SettingsGroup.h"
#include "kit/settings/SettingsRow.h"
#include "menubar/ShortcutRecorder.h"
#include "state/ShortcutNames.h"

#include <QHash>

namespace vontel::menubar {

ShortcutsPane::ShortcutsPane(platform::ShortcutRegistry* registry, QWidget* parent) : kit::SettingsPage(parent) {
    struct Row {
        const char* symbol;
        const platform::ShortcutName& name;
    };
    // The names' titles are those of the status menu's tool items.
    const Row rows[] = {
        {"doc.on.clipboard", ShortcutNames::translateClipboard()},
        {"character.bubble", ShortcutNames::openTranslation()},
        {"checkmark.circle", ShortcutNames::openGrammar()},
        {"character.cursor.ibeam", ShortcutNames::translate()},
        {"text.badge.checkmark", ShortcutNames::checkGrammar()},
    };
    // Filled completely before any handler is connected, because each handler captures its own
    // copy, which outlives this constructor.
    QHash<QString, QString> titles;
    for (const Row& row : rows)
        titles.insert(row.name.id, row.name.title());
    // Inserted after the rows, so a reserved chord's title would replace a row's title under the
    // same id.
    for (const ReservedChord& reserved : ShortcutRecorder::reservedChords())
        titles.insert(reserved.holderId, L(reserved.titleKey));
    auto* group = new kit::SettingsGroup(std::nullopt, std::nullopt, std::nullopt);
    for (const Row& row : rows) {
        auto* recorder = new ShortcutRecorder(registry, row.name);
        m_recorders << recorder;
        auto* entry = new kit::SettingsRow(row.name.title(),
                                           kit::SettingsRowIcon::symbol(QString::fromLatin1(row.symbol)),
                                           std::nullopt, std::nullopt, false, recorder);
        // A refused combination is explained under the row's title, naming the action that has it.
        connect(recorder, &ShortcutRecorder::conflictChanged, entry, [recorder, entry, titles] {
            const std::optional<ShortcutConflict> conflict = recorder->conflict();
            if (!conflict) {
                entry->setDetail(std::nullopt);
                return;
            }
            // An id without a title is shown as it stands, so the note still names a holder.
            const QString note = L(QStringLiteral("shortcut.inUse"), conflict->shortcut.displayText(),
                                   titles.value(conflict->holderId, conflict->holderId));
            entry->setDetail(note);
            recorder->setRefusalNote(note);
        });
        group->addEntry(entry);
    }
    addGroup(group);
}

} // namespace vontel::menubar
