#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace vontel::markdown {

// "#RRGGBB" for an opaque colour when alpha is not asked for; otherwise "#AARRGGBB", alpha
// first. Upper-case; components are rounded half away from zero. An invalid colour is "#000000".
QString toHexString(const QColor& color, bool includeAlpha);

// Reads "#RRGGBB", "#AARRGGBB" and "#RGB", with or without "#" or "0x", white space around.
std::optional<QColor> colorFromHex(const QString& hex);

}  // namespace vontel::markdown
