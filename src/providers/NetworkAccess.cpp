/*
 * Supplies the shared manager and prepared requests for provider calls, and the tests and decoders
 * that judge what came back. The request side fixes content type, redirects and time-out in one
 * place. The reply side reads status, length, text and error message, and gives none or false
 * where the reply lacks them.
 */
#include "providers/NetworkAccess.h"

#include "providers/LLMCall.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QStringDecoder>
#include <QThread>

#include <algorithm>
#include <climits>

namespace vontel::providers {

QNetworkAccessManager& NetworkAccess::manager() {
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    static QPointer<QNetworkAccessManager> shared;
    // The application owns the manager and deletes it; the QPointer then reads null, so a later
    // application object gets a new manager instead of a dangling one.
    if (!shared)
        shared = new QNetworkAccessManager(QCoreApplication::instance());
    return *shared;
}

QNetworkRequest NetworkAccess::jsonPost(const QUrl& url, std::chrono::milliseconds idleTimeout) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // The setter takes int milliseconds, so a longer wait is capped at INT_MAX rather than
    // wrapped; 240 s goes in as 240000.
    request.setTransferTimeout(int(std::min<std::chrono::milliseconds::rep>(idleTimeout.count(), INT_MAX)));
    return request;
}

bool NetworkAccess::isSafeForHeader(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Covers the C0 and C1 ranges, DEL and the Unicode line and paragraph separators: a tab
        // (0x09) is refused, a no-break space (0xA0) passes.
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

bool NetworkAccess::isHttpUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

bool NetworkAccess::isTransportError(QNetworkReply::NetworkError error) {
    // Relies on the numeric order of Qt's codes: TimeoutError (4) is below ContentAccessDenied
    // (201) and counts, ContentNotFoundError (203) does not. ProtocolFailure lies above that
    // range, so it is named separately.
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
           error == QNetworkReply::ProtocolFailure;
}

std::optional<int> NetworkAccess::statusOf(QNetworkReply* reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

bool NetworkAccess::isShortOfContentLength(QNetworkReply* reply, qint64 receivedBytes) {
    // A decompressed body has another length than the one announced.
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return false;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // With 1000 bytes announced, 400 received is short and 1000 is not; without a length the
    // answer is false.
    return length.isValid() && receivedBytes < length.toLongLong();
}

std::optional<QString> NetworkAccess::decodeUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void NetworkAccess::onMainThread(std::function<void()> fn) {
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        fn();
    else
        postToMainThread(std::move(fn));
}

std::optional<QString> NetworkAccess::jsonErrorMessage(const QByteArray& bytes) {
    // Bytes that do not parse give a null document, which is not an object and so yields none.
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue error = document.object().value(QLatin1String("error"));
    if (!error.isObject())
        return std::nullopt;
    const QJsonValue message = error.toObject().value(QLatin1String("message"));
    if (!message.isString())
        return std::nullopt;
    return message.toString();
}

} // namespace vontel::providers
