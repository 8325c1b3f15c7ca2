/*
 * Gives the shared chat-completions client its traits and one address, built from the origin in
 * the constructor; the inherited methods do all the calling.
 */
#include "providers/DeepSeekService.h"

namespace vontel::providers {

DeepSeekService& DeepSeekService::shared() {
    static DeepSeekService service;
    return service;
}

DeepSeekService::DeepSeekService(QString origin, ServiceOptions options)
    : ChatCompletionsService({.name = QStringLiteral("DeepSeek"),
                              .validateTokenLimit = ValidateTokenLimit::maxTokens,
                              .sendsTemperature = true,
                              .disablesThinking = false},
                             std::move(options)),
      m_url(origin + QStringLiteral("/chat/completions")) {}

// Has no failing case: the address is the same for whole and streamed calls.
LLMResult<QUrl> DeepSeekService::address(const CallSettings&, bool) const { return m_url; }

} // namespace vontel::providers
