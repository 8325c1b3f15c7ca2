/*
 * Runs a block's highlights one after another: a request is stored, a queued call starts the loop,
 * and each result takes the next waiting request until none is left.
 */
#include "markdown/ui/code/HighlightTaskManager.h"

namespace vontel::markdown {

HighlightTaskManager::HighlightTaskManager(SyntaxHighlighter& highlighter, QObject* parent)
    : QObject(parent), m_highlighter(highlighter) {}

void HighlightTaskManager::enqueueCode(const QString& code, const HighlightColors& colors, Completion completion) {
    m_latestCode = code;
    m_latestColors = colors;
    // The running loop picks up the stored request itself and reports it through the completion
    // the loop was started with.
    if (m_isProcessing)
        return;
    QMetaObject::invokeMethod(
        this, [this, completion = std::move(completion)] { processQueue(completion); }, Qt::QueuedConnection);
}

void HighlightTaskManager::processQueue(const Completion& completion) {
    // Several requests in one turn queue several calls; those that find the loop running stop
    // here.
    if (m_isProcessing)
        return;
    m_isProcessing = true;
    takeNext(completion);
}

void HighlightTaskManager::takeNext(const Completion& completion) {
    if (!m_latestCode || !m_latestColors) {
        m_isProcessing = false;
        return;
    }
    // Taking the code out marks the request as taken; the colours stay.
    HighlightRequest request{*std::exchange(m_latestCode, std::nullopt), *m_latestColors, m_language,
                             m_languageSettled};
    m_highlighter.highlight(std::move(request), this, [this, completion](std::optional<HighlightedCode> result) {
        // A failure leaves the block as it is and goes on with the waiting request.
        if (result) {
            m_language = result->language;
            m_languageSettled = result->languageSettled;
            completion(*result);
        }
        takeNext(completion);
    });
}

}  // namespace vontel::markdown
