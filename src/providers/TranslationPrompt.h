#pragma once

#include "providers/LLMResult.h"
#include "providers/TranslationResult.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace vontel::providers {

// The texts of a page-fragment translation into Simplified Chinese and the decoding of its
// {"translations": [...]} answer. Pure (apart from the log line of a failure); safe on any thread.
class TranslationPrompt {
public:
    // The system message of every fragment translation.
    static QString systemPrompt();
    static QString userPrompt(const QStringList& strings);
    // Fails with invalidResponse after an "ERROR: Translation JSON decode failed: " log line, in
    // which the key is masked like in every other answer log (a reply may echo it back).
    static LLMResult<TranslationResult> decode(const QString& reply, const QString& apiKey);
    // Rebuilt on every call.
    static QJsonObject responseSchema();
};

} // namespace vontel::providers
