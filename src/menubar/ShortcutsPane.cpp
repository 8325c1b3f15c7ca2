#include "menubar/ShortcutsPane.h"

#include "core/Localization.h"
#include "kit/settings/SettingsGroup.h"
#include "kit/settings/SettingsRow.h"
#include "menubar/ShortcutRecorder.h"
#include "shortcuts/ShortcutNames.h"

#include <QHash>

namespace vontel::menubar {

ShortcutsPane::ShortcutsPane(platform::ShortcutRegistry* registry, QWidget* parent) : kit::SettingsPage(parent) {
    struct Row {
        const char* title;
        const char* symbol;
        const platform::ShortcutName& name;
    };
    // The titles are those of the status menu's tool items.
    const Row rows[] = {
        {"menu.translateClipboard", "doc.on.clipboard", ShortcutNames::translateClipboard()},
        {"menu.quickTranslate", "character.bubble", ShortcutNames::openTranslation()},
        {"menu.grammarCheck", "checkmark.circle", ShortcutNames::openGrammar()},
        {"menu.translateSelection", "character.cursor.ibeam", ShortcutNames::translate()},
        {"menu.checkSelected", "text.badge.checkmark", ShortcutNames::checkGrammar()},
    };
    QHash<QString, QString> titleKeys;
    for (const Row& row : rows)
        titleKeys.insert(row.name.id, QString::fromLatin1(row.title));
    auto* group = new kit::SettingsGroup(std::nullopt, std::nullopt, std::nullopt);
    for (const Row& row : rows) {
        auto* recorder = new ShortcutRecorder(registry, row.name);
        m_recorders << recorder;
        auto* entry = new kit::SettingsRow(L(QString::fromLatin1(row.title)),
                                           kit::SettingsRowIcon::symbol(QString::fromLatin1(row.symbol)),
                                           std::nullopt, std::nullopt, false, recorder);
        // A refused combination is explained under the row's title, naming the action that has it.
        connect(recorder, &ShortcutRecorder::conflictChanged, entry, [recorder, entry, titleKeys] {
            const std::optional<ShortcutConflict> conflict = recorder->conflict();
            if (!conflict) {
                entry->setDetail(std::nullopt);
                return;
            }
            entry->setDetail(L(QStringLiteral("shortcut.inUse"), conflict->shortcut.displayText(),
                               L(titleKeys.value(conflict->holderId, conflict->holderId))));
        });
        group->addEntry(entry);
    }
    addGroup(group);
}

} // namespace vontel::menubar
