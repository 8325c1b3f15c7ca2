#pragma once

#include "providers/LLMProvider.h"
#include "providers/PendingResult.h"
#include "providers/PendingStream.h"

#include <vector>

namespace vontel::test {

// A provider whose calls wait until the test answers them; the answer travels to the main thread
// as a real client's does, and a cancelled call's answer is dropped.
class FakeProvider : public providers::LLMProvider {
public:
    template <typename Request, typename T>
    struct Call {
        Request request;
        QString apiKey;
        QString model;
        providers::CallSettings settings;
        providers::PendingResult<T> pending;
    };
    struct ValidateCall {
        QString apiKey;
        QString model;
        providers::CallSettings settings;
        providers::PendingResult<QString> pending;
    };
    using GrammarCall = Call<providers::GrammarCheckRequest, CorrectionResult>;
    using TranslateCall = Call<providers::TranslationRequest, providers::TranslationResult>;
    struct StreamCall {
        QString text;
        QString systemPrompt;
        QString apiKey;
        QString model;
        providers::CallSettings settings;
        providers::PendingStream stream;
    };

    providers::LLMCall validate(const QString& apiKey, const QString& model, const providers::CallSettings& settings,
                                providers::ResultHandler<QString> done) override;
    providers::LLMCall checkGrammar(const providers::GrammarCheckRequest& request, const QString& apiKey,
                                    const QString& model, const providers::CallSettings& settings,
                                    providers::ResultHandler<CorrectionResult> done) override;
    providers::LLMCall translate(const providers::TranslationRequest& request, const QString& apiKey,
                                 const QString& model, const providers::CallSettings& settings,
                                 providers::ResultHandler<providers::TranslationResult> done) override;
    providers::LLMCall streamTranslation(const QString& text, const QString& systemPrompt, const QString& apiKey,
                                         const QString& model, const providers::CallSettings& settings,
                                         providers::StreamHandlers handlers) override;

    // Answers the call and runs the main thread's queue, so its handler has run (unless cancelled).
    void answerValidate(size_t index, providers::LLMResult<QString> result);
    void answerGrammar(size_t index, providers::LLMResult<CorrectionResult> result);
    void answerTranslate(size_t index, providers::LLMResult<providers::TranslationResult> result);

    // Streams wait for the test too: it releases pieces and the end, each delivered like a real
    // client's (on the main thread, dropped once the call is cancelled).
    void yieldPiece(size_t index, const QString& piece);
    void endStream(size_t index, const std::optional<providers::LLMError>& error = std::nullopt);

    std::vector<ValidateCall> validateCalls;
    std::vector<GrammarCall> grammarCalls;
    std::vector<StreamCall> streamCalls;
    std::vector<TranslateCall> translateCalls;
};

} // namespace vontel::test
