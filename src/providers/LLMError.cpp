/*
 * Builds the error values and turns them into interface text through L(). The factories fill just
 * the field their kind uses and leave the other empty or NoError, so errors with the same cause
 * compare equal. localizedDescription() picks the text by kind and hands network codes on to
 * networkErrorDescription(), which groups related codes under one text.
 */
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
        // A time-out has its own text, so it is taken out before the general one, which wraps the
        // description of the code. HostNotFoundError, for example, gives error.networkError filled
        // with the text of error.network.hostNotFound.
        if (isTimedOut())
            return L(QStringLiteral("error.timedOut"));
        return L(QStringLiteral("error.networkError"), networkErrorDescription(m_code));
    case Kind::noAPIKey: return L(QStringLiteral("error.noAPIKey"));
    case Kind::invalidResponse: return L(QStringLiteral("error.invalidResponse"));
    }
    // Reached only when m_kind holds no named Kind; with no default above, a compiler can warn
    // about a kind added without a case.
    return {};
}

QString LLMError::networkErrorDescription(QNetworkReply::NetworkError code) {
    switch (code) {
    case QNetworkReply::ConnectionRefusedError: return L(QStringLiteral("error.network.connectionRefused"));
    case QNetworkReply::RemoteHostClosedError: return L(QStringLiteral("error.network.connectionClosed"));
    case QNetworkReply::HostNotFoundError: return L(QStringLiteral("error.network.hostNotFound"));
    case QNetworkReply::TimeoutError: return L(QStringLiteral("error.network.timedOut"));
    case QNetworkReply::OperationCanceledError: return L(QStringLiteral("error.network.cancelled"));
    case QNetworkReply::SslHandshakeFailedError: return L(QStringLiteral("error.network.secureConnection"));
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError: return L(QStringLiteral("error.network.connectionLost"));
    case QNetworkReply::BackgroundRequestNotAllowedError: return L(QStringLiteral("error.network.unavailable"));
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError: return L(QStringLiteral("error.network.redirect"));
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError: return L(QStringLiteral("error.network.proxy"));
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure: return L(QStringLiteral("error.network.protocol"));
    // A code without a case still shows its number: ContentNotFoundError is passed to
    // error.network.other as 203.
    default: return L(QStringLiteral("error.network.other"), int(code));
    }
}

} // namespace vontel::providers
