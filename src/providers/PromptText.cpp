/*
 * Strips every trailing line feed from JSON bytes, then decodes them as UTF-8.
 */
#include "PromptText.h"

namespace vontel::providers {

QString promptJSON(const QByteArray& indentedJson) {
    QByteArray json = indentedJson;
    while (json.endsWith('\n'))
        json.chop(1);
    return QString::fromUtf8(json);
}

} // namespace vontel::providers
