#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace vontel::providers {

// The closed set of model providers, in the order every list of providers shows them.
enum class LLMProviderKind { gemini, mimo, deepseek, custom };

inline constexpr std::array kAllLLMProviderKinds{LLMProviderKind::gemini, LLMProviderKind::mimo,
                                                 LLMProviderKind::deepseek, LLMProviderKind::custom};

// The stored form: the case name. It keys the settings, the key store and the model defaults.
QString rawValue(LLMProviderKind kind);

// Exact match only: no trimming, case-sensitive.
std::optional<LLMProviderKind> llmProviderKindFromRawValue(const QString& raw);

// Fixed names, except the custom endpoint's, which is localised at every call.
QString displayName(LLMProviderKind kind);

inline size_t qHash(LLMProviderKind kind, size_t seed = 0) noexcept { return ::qHash(rawValue(kind), seed); }

} // namespace vontel::providers
