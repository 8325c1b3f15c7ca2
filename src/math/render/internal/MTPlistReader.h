#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace vontel::math {

// Reads an XML property list (dict, array, string, integer, real, true, false) into QVariantMap,
// QVariantList, QString, qlonglong, double and bool. Anything else is an error, never a crash.
class MTPlistReader {
public:
    // The top-level value, or an invalid QVariant with *error set.
    static QVariant read(const QByteArray& xml, QString* error);
};

} // namespace vontel::math
