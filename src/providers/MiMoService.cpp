/*
 * Sets up the chat-completions client for MiMo and picks the address of each call from its
 * cluster.
 */
#include "providers/MiMoService.h"

namespace vontel::providers {

MiMoService::ClusterOrigins MiMoService::defaultOrigins() {
    return {QStringLiteral("https://token-plan-cn.xiaomimimo.com"), QStringLiteral("https://token-plan-sgp.xiaomimimo.com"),
            QStringLiteral("https://token-plan-ams.xiaomimimo.com")};
}

MiMoService& MiMoService::shared() {
    static MiMoService service;
    return service;
}

MiMoService::MiMoService(ClusterOrigins origins, ServiceOptions options)
    : ChatCompletionsService({.name = QStringLiteral("MiMo"),
                              .validateTokenLimit = ValidateTokenLimit::maxCompletionTokens,
                              .sendsTemperature = true,
                              .disablesThinking = true},
                             std::move(options)),
      m_origins(std::move(origins)) {}

LLMResult<QUrl> MiMoService::address(const CallSettings& settings, bool) const {
    // The enum value is the index into the origins, so their order must follow MiMoCluster: sgp is
    // 1 and takes the second origin. Streamed and plain calls share one address.
    return QUrl(m_origins[size_t(settings.mimoCluster)] + QStringLiteral("/v1/chat/completions"));
}

} // namespace vontel::providers
