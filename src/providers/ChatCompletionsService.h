#pragma once

#include "providers/LLMProvider.h"
#include "providers/ServiceOptions.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrl>

#include <functional>

namespace vontel::providers {

// What the three chat-completions clients (DeepSeek, MiMo, the custom endpoint) share: the
// request bodies, the whole-reply call with its status and envelope handling, and the plain
// streamed translation. The subclasses supply the address and their few differences. Calls are
// made on the main thread; the client holds no state that a call changes, and it must outlive
// its calls (the shared clients live for the run).
class ChatCompletionsService : public LLMProvider {
public:
    LLMCall validate(const QString& apiKey, const QString& model, const CallSettings& settings,
                     ResultHandler<QString> done) override;
    LLMCall checkGrammar(const GrammarCheckRequest& request, const QString& apiKey, const QString& model,
                         const CallSettings& settings, ResultHandler<CorrectionResult> done) override;
    LLMCall translate(const TranslationRequest& request, const QString& apiKey, const QString& model,
                      const CallSettings& settings, ResultHandler<TranslationResult> done) override;
    LLMCall streamTranslation(const QString& text, const QString& systemPrompt, const QString& apiKey,
                              const QString& model, const CallSettings& settings, StreamHandlers handlers) override;

protected:
    enum class ValidateTokenLimit { none, maxTokens, maxCompletionTokens };
    enum class Operation { validate, checkGrammar, translate, stream };

    struct Traits {
        QString name; // as it appears in the log lines
        ValidateTokenLimit validateTokenLimit = ValidateTokenLimit::none;
        bool sendsTemperature = true;
        bool disablesThinking = false;
    };

    ChatCompletionsService(Traits traits, ServiceOptions options);

    // Checks of the call's settings after the key check; none by default.
    virtual std::optional<LLMError> checkSettings(const QString& model, const CallSettings& settings) const;
    // The address of every request of the call; `streamed` only chooses the wording of a failure.
    virtual LLMResult<QUrl> address(const CallSettings& settings, bool streamed) const = 0;
    // The error of a status other than 200 whose body holds no error message.
    virtual LLMError statusError(int status, const QByteArray& body, const QString& apiKey) const;

    // The key check, then checkSettings().
    std::optional<LLMError> preflight(const QString& apiKey, const QString& model, const CallSettings& settings) const;
    QJsonObject body(Operation operation, const QString& model, const QJsonArray& messages) const;
    static QJsonArray messages(const QString& systemPrompt, const QString& userMessage);
    // The request for an address and key; fails before anything is sent when the key would
    // break the header.
    static LLMResult<QNetworkRequest> request(const QUrl& url, const QString& apiKey, std::chrono::milliseconds timeout);

    using AnswerDone = std::function<void(LLMResult<QString>)>;
    // One non-streamed call: the answer text at choices[0].message.content, or the error.
    // Returns the function that cancels it (main thread).
    std::function<void()> postChatCompletion(const QJsonObject& body, const QString& apiKey,
                                             std::chrono::milliseconds timeout, const QUrl& url, AnswerDone done) const;

    const Traits& traits() const { return m_traits; }
    const ServiceOptions& options() const { return m_options; }

private:
    template <typename T>
    LLMCall call(Operation operation, const QJsonArray& messages, const QString& apiKey, const QString& model,
                 const CallSettings& settings, ResultHandler<T> done,
                 std::function<LLMResult<T>(const QString& answer)> interpret);

    Traits m_traits;
    ServiceOptions m_options;
};

} // namespace vontel::providers
