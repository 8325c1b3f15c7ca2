#pragma once

#include "providers/LLMCall.h"
#include "providers/PendingStream.h"
#include "providers/StreamLineParser.h"

#include <QByteArray>
#include <QNetworkRequest>

namespace vontel::providers {

// Sends a prepared request whose reply is a server-sent-event stream and hands its text pieces,
// then its end, to the handlers on the main thread: chat-completions lines or Gemini lines.
// Keeps no state between calls. Call on the main thread; cancel() on the returned handle stops
// the deliveries and aborts the transfer. A stream that cannot start is PendingStream::failed().
class StreamingHTTPClient {
public:
    static LLMCall openAI(const QNetworkRequest& request, const QByteArray& body, StreamHandlers handlers);
    static LLMCall gemini(const QNetworkRequest& request, const QByteArray& body, StreamHandlers handlers);

private:
    static LLMCall stream(const QNetworkRequest& request, const QByteArray& body,
                          StreamLineResult (*parseLine)(QByteArrayView), StreamHandlers handlers);
};

} // namespace vontel::providers
