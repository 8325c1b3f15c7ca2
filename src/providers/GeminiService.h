#pragma once

#include "providers/LLMProvider.h"
#include "providers/ServiceOptions.h"

#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrl>

#include <functional>
#include <optional>

namespace vontel::providers {

// Google's Gemini generate-content API, whole and streamed. The key travels in the
// "x-goog-api-key" header, never in the address. Calls are made on the main thread; the client
// holds no state that a call changes.
class GeminiService : public LLMProvider {
public:
    // The base of every address: the model name (one path segment) and the method follow it.
    static constexpr const char* kModelsBase = "https://generativelanguage.googleapis.com/v1beta/models";

    // The one client of the run, talking to the real service; created on first use.
    static GeminiService& shared();

    explicit GeminiService(QString modelsBase = QString::fromLatin1(kModelsBase), ServiceOptions options = {});

    LLMCall validate(const QString& apiKey, const QString& model, const CallSettings& settings,
                     ResultHandler<QString> done) override;
    LLMCall checkGrammar(const GrammarCheckRequest& request, const QString& apiKey, const QString& model,
                         const CallSettings& settings, ResultHandler<CorrectionResult> done) override;
    LLMCall translate(const TranslationRequest& request, const QString& apiKey, const QString& model,
                      const CallSettings& settings, ResultHandler<TranslationResult> done) override;
    LLMCall streamTranslation(const QString& text, const QString& systemPrompt, const QString& apiKey,
                              const QString& model, const CallSettings& settings, StreamHandlers handlers) override;

    // The reduced thinking of the model families that support it; none for the others.
    static std::optional<QJsonObject> lowThinkingConfig(const QString& model);
    static QJsonObject structuredGenerationConfig(const QJsonObject& schema, const QString& model);

private:
    enum class Method { generate, streamGenerate };

    LLMResult<QNetworkRequest> request(const QString& model, Method method, const QString& apiKey,
                                       std::chrono::milliseconds timeout) const;
    static QJsonObject body(const std::optional<QString>& systemPrompt, const QString& userMessage,
                            const QJsonObject& generationConfig);

    // One whole-reply call: `interpret` gets the text of the first part of the first candidate
    // (an empty text when `envelopeLine` is empty: the reply is then not looked at).
    template <typename T>
    LLMCall call(const QString& apiKey, const QString& model, std::chrono::milliseconds timeout, const QJsonObject& body,
                 const QString& envelopeLine, ResultHandler<T> done, std::function<LLMResult<T>(const QString&)> interpret);

    QString m_modelsBase;
    ServiceOptions m_options;
};

} // namespace vontel::providers
