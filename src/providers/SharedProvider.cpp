/*
 * Maps a provider kind to that service's shared client, handed out by reference.
 */
#include "providers/SharedProvider.h"

#include "providers/CustomService.h"
#include "providers/DeepSeekService.h"
#include "providers/GeminiService.h"
#include "providers/MiMoService.h"

namespace vontel::providers {

LLMProvider& sharedProvider(LLMProviderKind kind) {
    switch (kind) {
    case LLMProviderKind::gemini: return GeminiService::shared();
    case LLMProviderKind::mimo: return MiMoService::shared();
    case LLMProviderKind::deepseek: return DeepSeekService::shared();
    case LLMProviderKind::custom: return CustomService::shared();
    }
    // Reached only when kind holds a value outside the cases above; Gemini is the fallback.
    return GeminiService::shared();
}

} // namespace vontel::providers
