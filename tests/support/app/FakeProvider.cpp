/*
 * Parks each call's arguments and handler in the vector for its kind and returns the handle of
 * that stored entry. The test later picks a call by index, counted from 0 in order of arrival, and
 * answers it. Entries are not removed here, so an index keeps its meaning after the answer; an
 * index with no call yet makes at() throw.
 */
#include "app/FakeProvider.h"

#include <QCoreApplication>

namespace vontel::test {

using namespace providers;

LLMCall FakeProvider::validate(const QString& apiKey, const QString& model, const CallSettings& settings,
                               ResultHandler<QString> done) {
    // The handle is taken from the stored entry, so cancelling it acts on the same pending result
    // that answerValidate() delivers to.
    validateCalls.push_back({apiKey, model, settings, PendingResult<QString>(std::move(done))});
    return validateCalls.back().pending.call();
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

LLMCall FakeProvider::streamTranslation(const QString& text, const QString& systemPrompt, const QString& apiKey,
                                        const QString& model, const CallSettings& settings, StreamHandlers handlers) {
    streamCalls.push_back({text, systemPrompt, apiKey, model, settings, PendingStream(std::move(handlers))});
    return streamCalls.back().stream.call();
}

void FakeProvider::yieldPiece(size_t index, const QString& piece) {
    streamCalls.at(index).stream.yield(piece);
    // Runs what is already posted to this thread, so the piece has been handled before the test
    // goes on; it does not wait for timers or later events.
    QCoreApplication::sendPostedEvents();
}

// Without an error the stream finishes normally; with one it fails and finish() is not called.
void FakeProvider::endStream(size_t index, const std::optional<LLMError>& error) {
    if (error)
        streamCalls.at(index).stream.fail(*error);
    else
        streamCalls.at(index).stream.finish();
    QCoreApplication::sendPostedEvents();
}

void FakeProvider::answerValidate(size_t index, LLMResult<QString> result) {
    validateCalls.at(index).pending.deliver(std::move(result));
    // No reference to the entry is held at this point, so a handler may start another call even if
    // that makes the vector move its entries.
    QCoreApplication::sendPostedEvents();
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
