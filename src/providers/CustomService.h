#pragma once

#include "providers/ChatCompletionsService.h"

namespace vontel::providers {

// Any chat-completions endpoint at the base address the user entered (handed over with each
// call). A streamed translation that fails before its first piece falls back to one whole call
// within what is left of the request time.
class CustomService : public ChatCompletionsService {
public:
    // The fallback is made only when more than this is left of the request time.
    static constexpr std::chrono::seconds kFallbackMinimum{5};

    // The one client of the run; created on first use.
    static CustomService& shared();

    explicit CustomService(ServiceOptions options = {});

    // The stored form of a typed base address: trimmed of blanks and slashes, without a pasted
    // "/chat/completions" suffix.
    static QString normalize(const QString& typed);

    LLMCall streamTranslation(const QString& text, const QString& systemPrompt, const QString& apiKey,
                              const QString& model, const CallSettings& settings, StreamHandlers handlers) override;

protected:
    std::optional<LLMError> checkSettings(const QString& model, const CallSettings& settings) const override;
    LLMResult<QUrl> address(const CallSettings& settings, bool streamed) const override;
    LLMError statusError(int status, const QByteArray& body, const QString& apiKey) const override;
};

} // namespace vontel::providers
