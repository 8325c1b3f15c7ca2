#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>

namespace vontel::providers {

// A fixed prompt text kept line by line in the source, joined by single line feeds.
template <size_t N>
QString joinedPromptLines(const char* const (&lines)[N]) {
    QStringList list;
    list.reserve(qsizetype(N));
    for (const char* line : lines)
        list.append(QString::fromUtf8(line));
    return list.join(QLatin1Char('\n'));
}

// Pretty-printed JSON as it goes into a prompt: Qt's writer sorts object keys; its trailing
// line feed is not part of the JSON.
QString promptJSON(const QByteArray& indentedJson);

} // namespace vontel::providers
