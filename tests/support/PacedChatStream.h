#pragma once

#include "LoopbackHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <chrono>

namespace vontel::test {

// A streamed chat-completions reply that arrives one piece at a time with a pause before each: the
// header block and every event are padded to one fragment, so each piece is its own write.
// fragment must exceed the longest piece's event (JSON escaping included). Unless `ends`, the reply
// stops after the pieces and keeps the connection open and silent until the server closes it.
inline ScriptedResponse pacedChatStream(const QStringList& pieces, std::chrono::milliseconds pause,
                                        qsizetype fragment = 256, bool ends = true) {
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\nX-Pad: ";
    head += QByteArray(fragment - head.size() - 4, 'p') + "\r\n\r\n";
    auto event = [fragment](QByteArray line) {
        line = "data: " + line;
        Q_ASSERT(line.size() + 2 <= fragment);
        return line + QByteArray(fragment - line.size() - 2, ' ') + "\n\n";
    };
    QByteArray raw = head;
    for (const QString& piece : pieces) {
        const QJsonObject delta{{QStringLiteral("content"), piece}};
        const QJsonObject choice{{QStringLiteral("index"), 0}, {QStringLiteral("delta"), delta}};
        raw += event(QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}}).toJson(QJsonDocument::Compact));
    }
    if (ends)
        raw += event("[DONE]");
    ScriptedResponse response;
    response.raw = raw;
    response.closeAfterSending = ends;
    response.fragmentSize = fragment;
    response.fragmentDelay = pause;
    return response;
}

} // namespace vontel::test
