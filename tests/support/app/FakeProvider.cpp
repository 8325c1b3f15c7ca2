#include "app/FakeProvider.h"

#include <QCoreApplication>

namespace vontel::test {

using namespace providers;

LLMCall FakeProvider::validate(const QString&, const QString&, const CallSettings&, ResultHandler<QString> done) {
    PendingResult<QString> pending(std::move(done));
    pending.deliver(LLMError::apiError(QStringLiteral("not scripted")));
    return pending.call();
}

LLMCall FakeProvider::checkGrammar(const GrammarCheckRequest& request, const QString& apiKey, const QString& model,
                                   const CallSettings& settings, ResultHandler<CorrectionResult> done) {
    grammarCalls.push_back({request, apiKey, model, settings, PendingResult<CorrectionResult>(std::move(done))});
    return grammarCalls.back().pending.call();
}

LLMCall FakeProvider::translate(const TranslationRequest& request, const QString& apiKey, const QString& model,
                                const CallSettings& settings, ResultHandler<TranslationResult> done) {
    translateCalls.push_back({request, apiKey, model, settings, PendingResult<TranslationResult>(std::move(done))});
    return translateCalls.back().pending.call();
}

LLMCall FakeProvider::streamTranslation(const QString&, const QString&, const QString&, const QString&,
                                        const CallSettings&, StreamHandlers handlers) {
    return PendingStream::failed(std::move(handlers), LLMError::apiError(QStringLiteral("not scripted")));
}

void FakeProvider::answerGrammar(size_t index, LLMResult<CorrectionResult> result) {
    grammarCalls.at(index).pending.deliver(std::move(result));
    QCoreApplication::sendPostedEvents();
}

void FakeProvider::answerTranslate(size_t index, LLMResult<TranslationResult> result) {
    translateCalls.at(index).pending.deliver(std::move(result));
    QCoreApplication::sendPostedEvents();
}

} // namespace vontel::test
