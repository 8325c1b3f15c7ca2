#include "providers/ProviderLog.h"

#include "core/VontelLog.h"
#include "providers/NetworkAccess.h"

#include <QTextBoundaryFinder>

namespace vontel::providers {

namespace {

constexpr qsizetype kAnswerStartLength = 400;
const QString kEllipsis = QStringLiteral("…");
const QString kKeyMask = QStringLiteral("[API key]");

} // namespace

void ProviderLog::answer(const QString& prefix, const QString& answer, const QString& apiKey) {
    line(prefix + answer, apiKey);
}

void ProviderLog::answerStart(const QString& prefix, const QString& answer, const QString& apiKey) {
    line(prefix + leadingCharacters(answer, kAnswerStartLength) + kEllipsis, apiKey);
}

void ProviderLog::envelopeFailure(const QString& first, const QByteArray& body, const QString& apiKey) {
    line(first, apiKey);
    line(QStringLiteral("Raw response: ") + NetworkAccess::decodeUtf8(body).value_or(QStringLiteral("nil")), apiKey);
}

void ProviderLog::line(const QString& text, const QString& apiKey) { VontelLog::log(masked(text, apiKey)); }

QString ProviderLog::leadingCharacters(const QString& text, qsizetype count) {
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    while (taken < count) {
        if (finder.toNextBoundary() < 0)
            return text;
        ++taken;
    }
    return text.left(finder.position());
}

QString ProviderLog::masked(const QString& text, const QString& apiKey) {
    if (apiKey.size() < kMinimumMaskedKeyLength || !text.contains(apiKey))
        return text;
    QString result = text;
    return result.replace(apiKey, kKeyMask);
}

LLMError ProviderLog::masked(const LLMError& error, const QString& apiKey) {
    if (error.kind() != LLMError::Kind::apiError)
        return error;
    return LLMError::apiError(masked(error.message(), apiKey));
}

StreamHandlers ProviderLog::masking(StreamHandlers handlers, const QString& apiKey) {
    if (apiKey.size() < kMinimumMaskedKeyLength)
        return handlers;
    auto finished = std::move(handlers.finished);
    handlers.finished = [finished = std::move(finished), apiKey](const std::optional<LLMError>& error) {
        if (finished)
            finished(error ? std::optional(masked(*error, apiKey)) : std::nullopt);
    };
    return handlers;
}

} // namespace vontel::providers
