/*
 * Maps each provider to its stored name and its shown name, and a stored name back to its
 * provider.
 */
#include "LLMProviderKind.h"

#include "core/Localization.h"

namespace vontel::providers {

QString rawValue(LLMProviderKind kind) {
    switch (kind) {
    case LLMProviderKind::gemini: return QStringLiteral("gemini");
    case LLMProviderKind::mimo: return QStringLiteral("mimo");
    case LLMProviderKind::deepseek: return QStringLiteral("deepseek");
    case LLMProviderKind::custom: return QStringLiteral("custom");
    }
    // A value outside the enum is written as gemini.
    return QStringLiteral("gemini");
}

std::optional<LLMProviderKind> llmProviderKindFromRawValue(const QString& raw) {
    // Searching through rawValue() keeps reading and writing in step, but a kind absent from
    // kAllLLMProviderKinds would not be found.
    for (LLMProviderKind kind : kAllLLMProviderKinds) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString displayName(LLMProviderKind kind) {
    switch (kind) {
    case LLMProviderKind::gemini: return QStringLiteral("Google Gemini");
    case LLMProviderKind::mimo: return QStringLiteral("Xiaomi MiMo");
    case LLMProviderKind::deepseek: return QStringLiteral("DeepSeek");
    case LLMProviderKind::custom: return L(QStringLiteral("provider.custom"));
    }
    return {};
}

} // namespace vontel::providers
