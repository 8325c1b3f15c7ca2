#pragma once

#include "core/CorrectionResult.h"
#include "providers/GrammarCheckRequest.h"
#include "providers/LLMResult.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace vontel::providers {

// The texts of a grammar check, the schema its answer must follow, and the decoding of that answer.
// Pure functions (apart from the log lines of failures); safe on any thread.
class GrammarPrompt {
public:
    // Only the request's scene is read.
    static QString system(const GrammarCheckRequest& request);
    static QString userPrompt(const GrammarCheckRequest& request);
    // Rebuilt on every call.
    static QJsonObject responseSchema();
    // Fails with invalidResponse after an "ERROR: JSON decode failed: " log line.
    static LLMResult<CorrectionResult> decode(const QString& reply);

    // The result shown so far as pretty-printed JSON with sorted keys, or "null".
    static QString previousResultJSON(const std::optional<CorrectionResult>& result);
    // Removes a code fence around the whole reply; a fence inside the reply stays.
    static QString stripCodeFence(const QString& reply);
};

} // namespace vontel::providers
