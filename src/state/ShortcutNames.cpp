/*
 * Defines the global shortcuts once, each as an identifier, a default key combination and the key
 * of its menu label. Every accessor builds its object on the first call and returns the same one
 * afterwards, so callers in different places share one definition and need no set-up order.
 */
#include "ShortcutNames.h"

namespace vontel::ShortcutNames {

using platform::Shortcut;
using platform::ShortcutName;

const ShortcutName& translateClipboard() {
    static const ShortcutName name{QStringLiteral("translateClipboard"), Shortcut(Qt::Key_1, Qt::ControlModifier),
                                   QStringLiteral("menu.translateClipboard")};
    return name;
}

const ShortcutName& openTranslation() {
    static const ShortcutName name{QStringLiteral("openTranslation"), Shortcut(Qt::Key_2, Qt::ControlModifier),
                                   QStringLiteral("menu.quickTranslate")};
    return name;
}

const ShortcutName& openGrammar() {
    static const ShortcutName name{QStringLiteral("openGrammar"), Shortcut(Qt::Key_3, Qt::ControlModifier),
                                   QStringLiteral("menu.grammarCheck")};
    return name;
}

const ShortcutName& checkGrammar() {
    static const ShortcutName name{QStringLiteral("checkGrammar"),
                                   Shortcut(Qt::Key_G, Qt::ShiftModifier | Qt::ControlModifier),
                                   QStringLiteral("menu.checkSelected")};
    return name;
}

const ShortcutName& translate() {
    static const ShortcutName name{QStringLiteral("translate"),
                                   Shortcut(Qt::Key_T, Qt::AltModifier | Qt::ControlModifier),
                                   QStringLiteral("menu.translateSelection")};
    return name;
}

// Holds copies of the five names, which the calls below build first if nobody has asked for them
// yet. A new shortcut needs adding here as well as its own accessor, or code that walks this list
// will miss it.
const QList<ShortcutName>& all() {
    static const QList<ShortcutName> names{translateClipboard(), openTranslation(), openGrammar(), checkGrammar(),
                                           translate()};
    return names;
}

} // namespace vontel::ShortcutNames
