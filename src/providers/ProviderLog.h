#pragma once

#include "providers/LLMError.h"
#include "providers/PendingStream.h"

#include <QByteArray>
#include <QString>

namespace vontel::providers {

// The log lines the clients write about the replies they get, and the texts they cut from them.
// Server text may echo the API key back (some providers quote a rejected key); every text that
// goes through here has the key masked first. Any thread.
class ProviderLog {
public:
    // The grammar answer, whole: prefix + answer.
    static void answer(const QString& prefix, const QString& answer, const QString& apiKey);
    // The fragment answer: prefix, its first 400 characters (and no more than 1,600 UTF-16 units of
    // them), then "…" whatever its length.
    static void answerStart(const QString& prefix, const QString& answer, const QString& apiKey);
    // An envelope of unexpected shape: the given line, then "Raw response: " and the body as
    // UTF-8 text, or "nil" when it is not valid UTF-8.
    static void envelopeFailure(const QString& line, const QByteArray& body, const QString& apiKey);
    static void line(const QString& text, const QString& apiKey);

    // The first `count` characters (user-perceived characters, never half of one), cut at the last
    // that ends within `maxUnits` UTF-16 units: a character may be a letter under any number of
    // marks. When even the first is longer, at the last whole code point within `maxUnits`.
    static QString leadingCharacters(const QString& text, qsizetype count, qsizetype maxUnits);

    // The text with every occurrence of the key replaced by a mask. Keys shorter than
    // kMinimumMaskedKeyLength are not searched for: they are no real key, and masking them
    // would shred ordinary text.
    static QString masked(const QString& text, const QString& apiKey);
    static constexpr qsizetype kMinimumMaskedKeyLength = 8;
    static LLMError masked(const LLMError& error, const QString& apiKey);
    // Handlers whose end carries the error with the key masked: a stream's error text comes from
    // the server.
    static StreamHandlers masking(StreamHandlers handlers, const QString& apiKey);
};

} // namespace vontel::providers
