#include "LLMError.h"

#include "core/Localization.h"

namespace vontel::providers {

LLMError LLMError::apiError(const QString& message) { return {Kind::apiError, message, QNetworkReply::NoError}; }

LLMError LLMError::networkError(QNetworkReply::NetworkError code) { return {Kind::networkError, {}, code}; }

LLMError LLMError::noAPIKey() { return {Kind::noAPIKey, {}, QNetworkReply::NoError}; }

LLMError LLMError::invalidResponse() { return {Kind::invalidResponse, {}, QNetworkReply::NoError}; }

QString LLMError::localizedDescription() const {
    switch (m_kind) {
    case Kind::apiError: return L(QStringLiteral("error.apiError"), m_message);
    case Kind::networkError:
        if (isTimedOut())
            return L(QStringLiteral("error.timedOut"));
        return L(QStringLiteral("error.networkError"), networkErrorDescription(m_code));
    case Kind::noAPIKey: return L(QStringLiteral("error.noAPIKey"));
    case Kind::invalidResponse: return L(QStringLiteral("error.invalidResponse"));
    }
    return {};
}

QString LLMError::networkErrorDescription(QNetworkReply::NetworkError code) {
    switch (code) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("The connection was refused.");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("The server closed the connection.");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("The server could not be found.");
    case QNetworkReply::TimeoutError: return QStringLiteral("The request timed out.");
    case QNetworkReply::OperationCanceledError: return QStringLiteral("The request was cancelled.");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("A secure connection could not be established.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError: return QStringLiteral("The network connection was lost.");
    case QNetworkReply::BackgroundRequestNotAllowedError: return QStringLiteral("The network is not available.");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError: return QStringLiteral("The server redirected the request too often or unsafely.");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError: return QStringLiteral("The proxy could not be used.");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure: return QStringLiteral("The server's reply could not be read.");
    default: return QStringLiteral("The request failed (code %1).").arg(int(code));
    }
}

} // namespace vontel::providers
