#pragma once

#include "providers/LLMResult.h"

#include <QByteArray>
#include <QNetworkRequest>

#include <functional>

namespace vontel::providers {

// A whole HTTP reply: any status, its body as received.
struct HttpReply {
    int status = 0;
    QByteArray body;
};

// Sends one prepared request and waits for the whole reply. Transport failures come back as
// networkError (the idle time-out as TimeoutError), a reply that is not HTTP as invalidResponse.
// Main thread only; `done` runs once, on the main thread, unless the returned cancel function ran
// first, which also aborts the transfer.
class HttpPost {
public:
    using Done = std::function<void(LLMResult<HttpReply>)>;
    static std::function<void()> send(const QNetworkRequest& request, const QByteArray& body, Done done);
};

} // namespace vontel::providers
