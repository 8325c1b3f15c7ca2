/*
 * Bridges a StreamReader, created for each request, to the LLMCall that the caller gets. The two
 * entry points differ only in the line parser they pass to stream(). There the reader's signals
 * drive a PendingStream held by the connected lambdas, and finishing, failing or cancelling each
 * schedules the reader's deletion.
 */
#include "providers/StreamingHTTPClient.h"

#include "providers/NetworkAccess.h"
#include "providers/StreamReader.h"

#include <QPointer>

namespace vontel::providers {

LLMCall StreamingHTTPClient::openAI(const QNetworkRequest& request, const QByteArray& body, StreamHandlers handlers) {
    return stream(request, body, &StreamLineParser::parseOpenAILine, std::move(handlers));
}

LLMCall StreamingHTTPClient::gemini(const QNetworkRequest& request, const QByteArray& body, StreamHandlers handlers) {
    return stream(request, body, &StreamLineParser::parseGeminiLine, std::move(handlers));
}

LLMCall StreamingHTTPClient::stream(const QNetworkRequest& request, const QByteArray& body,
                                    StreamLineResult (*parseLine)(QByteArrayView), StreamHandlers handlers) {
    const PendingStream pending(std::move(handlers));
    auto* reader = new StreamReader(request, body, parseLine);
    QObject::connect(reader, &StreamReader::piece, reader, [pending](const QString& text) { pending.yield(text); });
    // The deletion is deferred because this runs inside a signal of the reader, which must still
    // exist when the emission returns.
    QObject::connect(reader, &StreamReader::finished, reader, [pending, reader] {
        pending.finish();
        reader->deleteLater();
    });
    QObject::connect(reader, &StreamReader::failed, reader, [pending, reader](const LLMError& error) {
        pending.fail(error);
        reader->deleteLater();
    });
    // The guard is tested on the main thread, just before use, because the reader may have ended
    // and been deleted since the cancellation was requested.
    pending.state()->setCancelHandler([guard = QPointer<StreamReader>(reader)] {
        NetworkAccess::onMainThread([guard] {
            if (guard) {
                guard->cancel();
                guard->deleteLater();
            }
        });
    });
    return pending.call();
}

} // namespace vontel::providers
