#include "providers/HttpPost.h"

#include "providers/LLMCall.h"
#include "providers/NetworkAccess.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <memory>

namespace vontel::providers {

std::function<void()> HttpPost::send(const QNetworkRequest& request, const QByteArray& body, Done done) {
    auto pendingDone = std::make_shared<Done>(std::move(done));
    if (!NetworkAccess::isHttpUrl(request.url())) {
        postToMainThread([pendingDone] {
            if (*pendingDone)
                std::exchange(*pendingDone, nullptr)(LLMError::invalidResponse());
        });
        return [pendingDone] { *pendingDone = nullptr; };
    }

    QNetworkReply* reply = NetworkAccess::manager().post(request, body);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, pendingDone] {
        reply->deleteLater();
        if (!*pendingDone)
            return;
        const Done finish = std::exchange(*pendingDone, nullptr);
        const QNetworkReply::NetworkError error = reply->error();
        const std::optional<int> status = NetworkAccess::statusOf(reply);
        if (!status || NetworkAccess::isTransportError(error)) {
            // Cancelling clears the callback first, so a cancelled transfer here is the idle time-out.
            if (error == QNetworkReply::OperationCanceledError)
                finish(LLMError::timedOut());
            else
                finish(LLMError::networkError(error == QNetworkReply::NoError ? QNetworkReply::UnknownNetworkError : error));
            return;
        }
        // Read only now: the idle time-out closes the reply, and reading a closed one warns.
        const QByteArray bytes = reply->readAll();
        if (NetworkAccess::isShortOfContentLength(reply, bytes.size())) {
            finish(LLMError::networkError(QNetworkReply::RemoteHostClosedError));
            return;
        }
        finish(HttpReply{*status, bytes});
    });
    return [guard = QPointer<QNetworkReply>(reply), pendingDone] {
        // With nothing left to call, the finished signal that abort() emits only frees the reply.
        *pendingDone = nullptr;
        if (guard)
            guard->abort();
    };
}

} // namespace vontel::providers
