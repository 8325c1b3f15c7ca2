/*
 * Turns a panel tool into its string and back; the reverse lookup compares with rawValue() itself,
 * so both directions use the same spelling, and an unknown string gives nullopt.
 */
#include "state/ToolPanelMode.h"

namespace vontel {

QString rawValue(ToolPanelMode mode) {
    switch (mode) {
    case ToolPanelMode::grammar: return QStringLiteral("grammar");
    case ToolPanelMode::translation: return QStringLiteral("translation");
    }
    return QStringLiteral("grammar");
}

std::optional<ToolPanelMode> toolPanelModeFromRawValue(const QString& raw) {
    for (ToolPanelMode mode : kAllToolPanelModes) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

} // namespace vontel
