#pragma once

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace vontel::providers {

// What every provider request has in common: the one network manager, the request's shape
// (JSON POST, idle time-out, same-origin redirects only), and the checks that keep outside
// text out of headers and addresses. Main thread only.
class NetworkAccess {
public:
    static QNetworkAccessManager& manager();

    // A JSON POST to `url`; the transfer is aborted when no byte moves for `idleTimeout`.
    // Redirects are followed only within the same origin, so the credentials in the
    // headers never travel to another host.
    static QNetworkRequest jsonPost(const QUrl& url, std::chrono::milliseconds idleTimeout);

    // True when the text holds no control character, so it can go into a header or an address
    // without ending or splitting it.
    static bool isSafeForHeader(const QString& text);

    // Only http and https replies are HTTP responses.
    static bool isHttpUrl(const QUrl& url);

    // Transport failures (connection, time-out, proxy, TLS), as opposed to the codes Qt derives
    // from an HTTP error status.
    static bool isTransportError(QNetworkReply::NetworkError error);

    // The HTTP status of a reply, none when no HTTP response head arrived.
    static std::optional<int> statusOf(QNetworkReply* reply);

    // True when the reply announced a plain body length and fewer bytes arrived. Qt can report
    // such a body cut by the server's close as complete; that must not pass as success.
    static bool isShortOfContentLength(QNetworkReply* reply, qint64 receivedBytes);

    // Strict UTF-8: none when the bytes are not valid UTF-8 (a sequence cut at the end included).
    static std::optional<QString> decodeUtf8(const QByteArray& bytes);

    // Runs fn now when called on the main thread, else posts it there. For cancel handlers,
    // which may be called from any thread but touch main-thread objects.
    static void onMainThread(std::function<void()> fn);

    // The string at "error" → "message" when the bytes are a JSON object that has one.
    static std::optional<QString> jsonErrorMessage(const QByteArray& bytes);
};

} // namespace vontel::providers
