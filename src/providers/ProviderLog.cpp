/*
 * Writes log lines about replies and masks the API key in them at the last moment. The answer and
 * failure writers all end in line(), which masks the finished text, prefix included. Errors take
 * another path: masking() wraps a stream's finished handler, so the receiver gets an API error
 * whose message is already masked.
 */
#include "providers/ProviderLog.h"

#include "core/VontelLog.h"
#include "providers/NetworkAccess.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace vontel::providers {

namespace {

constexpr qsizetype kAnswerStartLength = 400;
constexpr qsizetype kAnswerStartUnits = 4 * kAnswerStartLength;
const QString kEllipsis = QStringLiteral("…");
const QString kKeyMask = QStringLiteral("[API key]");

} // namespace

void ProviderLog::answer(const QString& prefix, const QString& answer, const QString& apiKey) {
    line(prefix + answer, apiKey);
}

void ProviderLog::answerStart(const QString& prefix, const QString& answer, const QString& apiKey) {
    line(prefix + leadingCharacters(answer, kAnswerStartLength, kAnswerStartUnits) + kEllipsis, apiKey);
}

void ProviderLog::envelopeFailure(const QString& first, const QByteArray& body, const QString& apiKey) {
    line(first, apiKey);
    line(QStringLiteral("Raw response: ") + NetworkAccess::decodeUtf8(body).value_or(QStringLiteral("nil")), apiKey);
}

void ProviderLog::line(const QString& text, const QString& apiKey) { VontelLog::log(masked(text, apiKey)); }

QString ProviderLog::leadingCharacters(const QString& text, qsizetype count, qsizetype maxUnits) {
    // A text of n units holds at most n characters, so one within both limits needs no boundary
    // search.
    if (text.size() <= std::min(count, maxUnits))
        return text;
    if (count <= 0 || maxUnits <= 0)
        return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        // The finder returns -1 once no boundary is left; end then keeps the last one that fitted.
        if (next < 0 || next > maxUnits)
            break;
        end = next;
    }
    if (end == 0) {
        end = std::min(text.size(), maxUnits);
        // Steps back rather than split a surrogate pair: with maxUnits 5 and a high surrogate at
        // index 4, end becomes 4.
        if (end < text.size() && text[end - 1].isHighSurrogate())
            --end;
    }
    return text.left(end);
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
    // The key is captured by value because the handler runs after this call has returned. A
    // missing error stays missing, so a normal end is still reported as one.
    handlers.finished = [finished = std::move(finished), apiKey](const std::optional<LLMError>& error) {
        if (finished)
            finished(error ? std::optional(masked(*error, apiKey)) : std::nullopt);
    };
    return handlers;
}

} // namespace vontel::providers
