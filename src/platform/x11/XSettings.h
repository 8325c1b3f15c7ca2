#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <variant>

namespace vontel::platform {

// One XSETTINGS value: an integer or a string (colours are skipped).
using XSettingValue = std::variant<qint32, QString>;

// Decodes the _XSETTINGS_SETTINGS property as its owner wrote it, in either byte order.
// Malformed data (another client's) gives nullopt, never a read past the end.
std::optional<QHash<QString, XSettingValue>> parseXSettings(const QByteArray& data);

} // namespace vontel::platform
