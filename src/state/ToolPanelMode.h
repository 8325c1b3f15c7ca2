#pragma once

#include <QString>

#include <array>
#include <optional>

namespace vontel {

// The panel's two tools, in the order the tool selector shows them.
enum class ToolPanelMode { grammar, translation };

inline constexpr std::array kAllToolPanelModes{ToolPanelMode::grammar, ToolPanelMode::translation};

// "grammar" or "translation"; also the name the capture's log line uses.
QString rawValue(ToolPanelMode mode);
std::optional<ToolPanelMode> toolPanelModeFromRawValue(const QString& raw);

} // namespace vontel
