#pragma once

#include <QNetworkReply>
#include <QString>

namespace vontel::providers {

// The one error of every provider operation, carried as a value. Its texts never hold a request
// address, an API key or the network layer's own error string: a network failure keeps only its code.
class LLMError {
public:
    enum class Kind { apiError, networkError, noAPIKey, invalidResponse };

    // The provider refused, or a precondition of the client failed; the message is shown as it is.
    static LLMError apiError(const QString& message);
    // The transfer failed. A client's own time-out is reported as QNetworkReply::TimeoutError.
    static LLMError networkError(QNetworkReply::NetworkError code);
    static LLMError timedOut() { return networkError(QNetworkReply::TimeoutError); }
    static LLMError noAPIKey();
    static LLMError invalidResponse();

    Kind kind() const { return m_kind; }
    // The apiError message; empty for the other kinds.
    const QString& message() const { return m_message; }
    // The networkError code; NoError for the other kinds.
    QNetworkReply::NetworkError networkCode() const { return m_code; }
    bool isTimedOut() const { return m_kind == Kind::networkError && m_code == QNetworkReply::TimeoutError; }

    // What the user is shown, in the current interface language.
    QString localizedDescription() const;

    // A short description of a network failure, built from its code alone.
    static QString networkErrorDescription(QNetworkReply::NetworkError code);

    bool operator==(const LLMError&) const = default;

private:
    LLMError(Kind kind, QString message, QNetworkReply::NetworkError code)
        : m_kind(kind), m_message(std::move(message)), m_code(code) {}

    Kind m_kind;
    QString m_message;
    QNetworkReply::NetworkError m_code;
};

} // namespace vontel::providers
