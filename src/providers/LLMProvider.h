#pragma once

#include "core/CorrectionResult.h"
#include "providers/CallSettings.h"
#include "providers/GrammarCheckRequest.h"
#include "providers/LLMCall.h"
#include "providers/PendingResult.h"
#include "providers/PendingStream.h"
#include "providers/TranslationRequest.h"
#include "providers/TranslationResult.h"

#include <QString>

#include <chrono>

namespace vontel::providers {

inline constexpr std::chrono::seconds kValidateTimeout{15};
inline constexpr std::chrono::seconds kRequestTimeout{240};
// The only user message of a key validation.
inline constexpr const char* kValidatePrompt = "Reply with exactly: OK";

// The interface of the provider clients. Every operation returns at once with a handle; its result
// (or, for a stream, its pieces and then its end) arrives on the main thread through the handler,
// exactly once, and never after the handle was cancelled. The per-call settings travel with the
// call. An empty API key (no characters; it is never trimmed) fails with noAPIKey before any
// request is made, and a stream reports every failure found before its request as its end.
class LLMProvider {
public:
    virtual ~LLMProvider() = default;

    // Success is the text of "provider.connected" with the model name.
    virtual LLMCall validate(const QString& apiKey, const QString& model, const CallSettings& settings,
                             ResultHandler<QString> done) = 0;
    virtual LLMCall checkGrammar(const GrammarCheckRequest& request, const QString& apiKey, const QString& model,
                                 const CallSettings& settings, ResultHandler<CorrectionResult> done) = 0;
    virtual LLMCall translate(const TranslationRequest& request, const QString& apiKey, const QString& model,
                              const CallSettings& settings, ResultHandler<TranslationResult> done) = 0;
    virtual LLMCall streamTranslation(const QString& text, const QString& systemPrompt, const QString& apiKey,
                                      const QString& model, const CallSettings& settings,
                                      StreamHandlers handlers) = 0;
};

} // namespace vontel::providers
